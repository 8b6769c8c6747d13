/*
 * Key filtering in number mode and check-digit validation of CPF and CNPJ for TkxDBEdit.
 * keyPressEvent lets digits and editing keys through, turns ',' or '.' into the module locale's
 * decimal separator once, and swallows every other single character. When the user leaves the
 * control, focusOutEvent runs checkDocument for the Cpf and Cnpj types. The base handling always
 * writes the text to the field; only afterwards does a refusal put the focus back.
 */
#include "components/kxDBEdit.h"

#include "module/ModuleLocale.h"
#include "ui/FieldDataLink.h"
#include "ui/PromptService.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <array>

namespace {

// The digits of a text made only of digits and the allowed formatting characters;
// false at the first other character.
bool digitsOf(const QString &text, QStringView allowed, QList<int> &digits)
{
    // Digits are collected in order and the allowed characters are skipped; for example
    // "123.456.789-09" yields 11 digits.
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c.unicode() - u'0');
        else if (!allowed.contains(c))
            return false;
    }
    return true;
}

} // namespace

bool TkxDBEdit::Tmerivant::ValidaCPF(const QString &text)
{
    QList<int> d;
    if (!digitsOf(text, u" -.", d))
        return false;
    // A text with no digits, whether blank or only separators, passes.
    if (d.isEmpty())
        return true;
    if (d.size() != 11)
        return false;
    // Example: the first nine digits 1,1,1,4,4,4,7,7,7 give s1 = 234, 234 % 11 = 3, so c1 = 3.
    // Then s2 = 198 + 9×3 = 225, 225 % 11 = 5, so c2 = 5. The trailing % 10 turns a remainder of
    // 10 into 0.
    int s1 = 0;
    for (int i = 0; i < 9; ++i)
        s1 += (i + 1) * d[i];
    const int c1 = (s1 % 11) % 10;
    int s2 = 0;
    for (int i = 1; i < 9; ++i)
        s2 += i * d[i];
    s2 += 9 * c1;
    const int c2 = (s2 % 11) % 10;
    return c1 == d[9] && c2 == d[10];
}

bool TkxDBEdit::Tmerivant::ValidaCNPJ(const QString &text)
{
    QList<int> d;
    if (!digitsOf(text, u" -./", d))
        return false;
    if (d.isEmpty())
        return true;
    if (d.size() != 14)
        return false;
    // The first check digit is weighed over 12 digits. The second is weighed over 13 digits, the
    // first check digit included. Each remainder goes through the same % 10.
    static constexpr std::array<int, 12> w1{6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr std::array<int, 13> w2{5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    int s1 = 0;
    for (int i = 0; i < 12; ++i)
        s1 += w1[size_t(i)] * d[i];
    int s2 = 0;
    for (int i = 0; i < 13; ++i)
        s2 += w2[size_t(i)] * d[i];
    const int c1 = (s1 % 11) % 10;
    const int c2 = (s2 % 11) % 10;
    return c1 == d[12] && c2 == d[13];
}

TkxDBEdit::TkxDBEdit(QWidget *parent) : kavro::DBEdit(parent), m_options(this) {}

TkxDBEdit::~TkxDBEdit() = default;

void TkxDBEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Escape is no character of the number: it restores the field or reaches the form.
    if (!m_options.Number() || text.size() != 1 || event->key() == Qt::Key_Escape) {
        kavro::DBEdit::keyPressEvent(event);
        return;
    }
    const QChar c = text[0];
    // Backspace (8), carriage return (13), delete (127) and the digits go to the base handling
    // unchanged.
    if (c == QChar(8) || c == QChar(13) || c == QChar(127) || (c >= u'0' && c <= u'9')) {
        kavro::DBEdit::keyPressEvent(event);
        return;
    }
    if (c == u',' || c == u'.') {
        const QString sep = kavro::moduleLocale().decimalPoint();
        // A second separator is swallowed. The first is replaced by an event carrying the locale's
        // separator, so either ',' or '.' types it.
        if (this->text().contains(sep)) {
            event->accept();
            return;
        }
        QKeyEvent replaced(event->type(), sep == u"," ? Qt::Key_Comma : Qt::Key_Period,
                           event->modifiers(), sep);
        kavro::DBEdit::keyPressEvent(&replaced);
        // The original event takes over the acceptance that the replacement got.
        event->setAccepted(replaced.isAccepted());
        return;
    }
    event->accept(); // any other character, the minus sign and clipboard keys included
}

bool TkxDBEdit::checkDocument()
{
    // With Validate off, the text is always accepted.
    if (!m_options.Validate())
        return true;
    bool ok = true;
    QString message;
    if (m_options.Types() == TTipo::Cnpj) {
        ok = Tmerivant::ValidaCNPJ(text());
        message = cnpjInvalid;
    } else if (m_options.Types() == TTipo::Cpf) {
        ok = Tmerivant::ValidaCPF(text());
        message = cpfInvalid;
    }
    if (ok)
        return true;
    kavro::PromptService::instance().warning(message);
    return false;
}

void TkxDBEdit::focusOutEvent(QFocusEvent *event)
{
    const bool leaving = kavro::FieldDataLink::isLeaving(this, event);
    // The check runs only when the focus is really leaving, as FieldDataLink::isLeaving reports,
    // and only for the Cpf or Cnpj types.
    const bool accepted = !leaving || m_options.Types() == TTipo::Normal || checkDocument();
    // The base handling runs in every case: the text goes to the field.
    kavro::DBEdit::focusOutEvent(event);
    if (!accepted) {
        // On a refusal the control takes the focus back and selects its text so it can be
        // corrected.
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}
