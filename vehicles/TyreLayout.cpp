/*
 * Maps a fleet type number to its Layout, the axle kinds plus the position codes to register, and
 * translates a position code to a place on the map. The table is built once, on the first
 * forFleetType call, and later calls only look types up in it. allPlaces gives every map place in
 * a fixed order; the map view creates its widgets in that order and finds a place's widgets by its
 * index, so changing the order also changes which widgets each place gets.
 */
#include "vehicles/TyreLayout.h"

#include <QHash>

namespace TyreLayout {

namespace {

// Short names for the axle kinds, so the table rows below stay on one line each.
constexpr Axle S = Axle::Single;
constexpr Axle D = Axle::Dual;
constexpr Axle N = Axle::None;

QStringList codes(const char *list)
{
    // Codes are split on single spaces: "1E 1D 0ET1" gives "1E", "1D" and "0ET1".
    return QString::fromLatin1(list).split(u' ');
}

QHash<int, Layout> buildLayouts()
{
    // These layouts are shared by several fleet types below.
    const Layout twoSingle{{S, S, N, N}, codes("1E 1D 2E 2D 0ET1 0ET2")};
    const Layout singleDual{{S, D, N, N}, codes("1E 1D 2EE 2EI 2DE 2DI 0ET1 0ET2")};
    const Layout singleDualDual{{S, D, D, N}, codes("1E 1D 2EE 2EI 2DE 2DI 3EE 3EI 3DE 3DI 0ET1 0ET2")};
    const Layout singleDualSingle{{S, D, S, N}, codes("1E 1D 2EE 2EI 2DE 2DI 3E 3D 0ET1 0ET2")};
    const Layout singleSingleDual{{S, S, D, N}, codes("1E 1D 2E 2D 3EE 3EI 3DE 3DI 0ET1 0ET2")};
    const Layout ssdd{{S, S, D, D}, codes("1E 1D 2E 2D 3EE 3EI 3DE 3DI 4EE 4EI 4DE 4DI 0ET1 0ET2")};
    const Layout ssds{{S, S, D, S}, codes("1E 1D 2E 2D 3EE 3EI 3DE 3DI 4E 4D 0ET1 0ET2")};
    const Layout sssd{{S, S, S, D}, codes("1E 1D 2E 2D 3E 3D 4EE 4EI 4DE 4DI 0ET1 0ET2")};

    QHash<int, Layout> layouts;
    // Each listed type gets its own copy of the layout; inserting a type a second time would
    // replace its earlier layout.
    auto set = [&layouts](std::initializer_list<int> types, const Layout &layout) {
        for (int type : types)
            layouts.insert(type, layout);
    };
    set({0}, {{N, N, N, N}, codes("1U 2U")});
    set({1}, {{S, S, N, N}, codes("1E 1D 2E 2D 0ET1")});
    set({2, 22}, twoSingle);
    set({3, 11, 23}, singleDual);
    set({4, 12, 24}, singleDualDual);
    set({5, 13, 26}, singleDualSingle);
    set({6, 25}, singleSingleDual);
    set({7}, {{S, D, D, D}, codes("1E 1D 2EE 2EI 2DE 2DI 3EE 3EI 3DE 3DI 4EE 4EI 4DE 4DI 0ET1 0ET2")});
    set({8, 15, 27}, ssdd);
    set({9, 14, 29}, ssds);
    set({10, 28}, sssd);
    set({16}, {{D, N, N, N}, codes("1EE 1EI 1DE 1DI 0ET1 0ET2")});
    set({17}, {{D, D, N, N}, codes("1EE 1EI 1DE 1DI 2EE 2EI 2DE 2DI 0ET1 0ET2")});
    set({18}, {{D, D, D, N}, codes("1EE 1EI 1DE 1DI 2EE 2EI 2DE 2DI 3EE 3EI 3DE 3DI 0ET1 0ET2")});
    set({19}, {{D, D, N, N}, codes("1EE 1EI 1DE 1DI 2EE 2EI 2DE 2DI")});
    set({20}, {{D, D, D, N}, codes("1EE 1EI 1DE 1DI 2EE 2EI 2DE 2DI 3EE 3EI 3DE 3DI")});
    set({21}, {{D, D, D, D}, codes("1EE 1EI 1DE 1DI 2EE 2EI 2DE 2DI 3EE 3EI 3DE 3DI 4EE 4EI 4DE 4DI")});
    return layouts;
}

} // namespace

const Layout &forFleetType(int tipoFrota)
{
    // The static table is built once, on first use; the language guarantees the initialisation
    // runs only once even across threads.
    static const QHash<int, Layout> layouts = buildLayouts();
    // Returned for every type not in the table; being static, the reference stays valid for the
    // program's lifetime.
    static const Layout none;
    const auto it = layouts.constFind(tipoFrota);
    return it == layouts.cend() ? none : *it;
}

const QList<Place> &allPlaces()
{
    // The order: axles 1 to 4, each from left outer to right outer, then the middles of axles 1
    // and 2, then the two spares, 20 places in all.
    static const QList<Place> places = [] {
        QList<Place> list;
        for (Row row : {Row::Axle1, Row::Axle2, Row::Axle3, Row::Axle4})
            for (Slot slot : {Slot::LeftOuter, Slot::LeftInner, Slot::RightInner, Slot::RightOuter})
                list.append({row, slot});
        list.append({Row::Axle1, Slot::Middle});
        list.append({Row::Axle2, Slot::Middle});
        list.append({Row::Spare, Slot::LeftOuter});
        list.append({Row::Spare, Slot::RightOuter});
        return list;
    }();
    return places;
}

bool placeOf(const QString &code, Place *place)
{
    // Spaces are trimmed and letters raised, so " 2ei " reads as "2EI".
    const QString c = code.trimmed().toUpper();
    if (c == u"0ET1" || c == u"0ET2") {
        *place = {Row::Spare, c == u"0ET1" ? Slot::LeftOuter : Slot::RightOuter};
        return true;
    }
    // Codes must start with an axle digit 1 to 4; "0U" and "5E" give false.
    if (c.size() < 2 || c[0] < u'1' || c[0] > u'4')
        return false;
    // The digit picks the row: '1' gives Axle1 and '4' gives Axle4.
    const Row row = Row(c[0].unicode() - u'1');
    const QStringView side = QStringView(c).mid(1);
    // A U code only has a place on axles 1 and 2, the only rows with a middle place in allPlaces.
    if (side == u"U") {
        if (row != Row::Axle1 && row != Row::Axle2)
            return false;
        *place = {row, Slot::Middle};
        return true;
    }
    // A single axle's E and D take the outer places, the same as a dual axle's EE and DE: "3DI"
    // gives Axle3 RightInner, "2D" gives Axle2 RightOuter.
    static const QHash<QString, Slot> sides{{QStringLiteral("E"), Slot::LeftOuter},
                                            {QStringLiteral("EE"), Slot::LeftOuter},
                                            {QStringLiteral("EI"), Slot::LeftInner},
                                            {QStringLiteral("DI"), Slot::RightInner},
                                            {QStringLiteral("D"), Slot::RightOuter},
                                            {QStringLiteral("DE"), Slot::RightOuter}};
    const auto it = sides.constFind(side.toString());
    if (it == sides.cend())
        return false;
    *place = {row, *it};
    return true;
}

} // namespace TyreLayout
