#pragma once

#include "data/DatabaseError.h"

#include <QString>

namespace kavro {

// What a user reads when the database refuses something: a Portuguese sentence for the
// common refusals, naming the record as the user knows it ("o bem 1234"), and the server's
// own words apart, for a "Detalhes" button. A refusal it does not know (a rule's own
// message raised by a trigger, the module's own errors) keeps its text.
class DatabaseErrorText
{
public:
    enum class Operation { Unknown, Insert, Update, Delete };

    // `record` names the row ("o bem 1234"); empty: "o registro".
    static QString sentence(const DatabaseError &error, const QString &record = QString(),
                            Operation operation = Operation::Unknown);
    // The server's message, detail and hint, and the constraint, one per line; empty when
    // the sentence already says all there is.
    static QString details(const DatabaseError &error);
    // True when the refusal gets a sentence of its own (its server text goes to details).
    static bool isTranslated(const DatabaseError &error);

    // "o bem 1234" / "a parcela 3": the article by gender, the noun in lower case.
    static QString recordText(const QString &noun, bool feminine, const QString &userKey);
};

} // namespace kavro
