/*
 * Rewrites a statement's :name placeholders into libpq's numbered $n form and copies everything
 * else verbatim. parseNamedParameters walks the text once with an index i, which only copyUntil or
 * the placeholder branch advance. Each branch recognises one lexical region (quoted literal,
 * quoted identifier, line or block comment, dollar-quoted body, colon) and copies it whole, so
 * colons inside it stay untouched. Names are numbered in order of first use, and a text with no
 * colon skips the scan and is only converted to UTF-8.
 */
#include "data/NamedParameters.h"

namespace kavro {

static bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

ParsedStatement parseNamedParameters(const QString &sql)
{
    ParsedStatement parsed;
    // With no colon there can be no placeholder, so names stays empty and the text goes out
    // unchanged.
    if (!sql.contains(u':')) {
        parsed.text = sql.toUtf8();
        return parsed;
    }
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // copyUntil appends sql[i, end) and moves i to end; each branch advances i by at least one
    // character, which is what lets the loop end.
    auto copyUntil = [&](qsizetype end) {
        out.append(QStringView(sql).mid(i, end - i));
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            // E'…' strings take backslash escapes; plain ones only doubled quotes.
            const bool escapes = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                                 && (i < 2 || !isIdentChar(sql[i - 2]));
            // The E must stand alone: in SOME'x' the E is the tail of an identifier, sql[i - 2] is
            // M, and the literal is read without backslash escapes.
            qsizetype j = i + 1;
            while (j < n) {
                // In an E-string a backslash and the character after it are skipped together, so
                // E'it\'s' stays one literal.
                if (escapes && sql[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // j is the closing quote, or at least n when the literal is unterminated; qMin keeps
            // the copy inside the text, including when a trailing backslash pushed j to n + 1.
            copyUntil(qMin(j + 1, n));
        } else if (c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == u'"') {
                    if (j + 1 < n && sql[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyUntil(qMin(j + 1, n));
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line comment is copied up to its newline but not including it; the newline
            // itself is then copied by the plain-text branch.
            qsizetype j = sql.indexOf(u'\n', i);
            copyUntil(j < 0 ? n : j);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int depth = 1; // PostgreSQL block comments nest
            qsizetype j = i + 2;
            while (j < n && depth > 0) {
                if (sql[j] == u'/' && j + 1 < n && sql[j + 1] == u'*') {
                    ++depth;
                    j += 2;
                } else if (sql[j] == u'*' && j + 1 < n && sql[j + 1] == u'/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            copyUntil(j);
        } else if (c == u'$' && (i == 0 || !isIdentChar(sql[i - 1]))) {
            // $tag$ … $tag$ (a tag never starts with a digit: "$1" is a parameter).
            qsizetype j = i + 1;
            // The tag is optional ($$) and must begin with a letter or underscore; when no closing
            // $ follows, only the $ is copied, so $1 passes through as written.
            if (j < n && isIdentStart(sql[j])) {
                while (j < n && isIdentChar(sql[j]))
                    ++j;
            }
            if (j < n && sql[j] == u'$') {
                const QStringView tag = QStringView(sql).mid(i, j - i + 1);
                // The body runs to the next occurrence of the same opening tag, both dollar signs
                // included, as in $fn$ … $fn$; with no such occurrence the rest of the text is
                // copied.
                const qsizetype close = sql.indexOf(tag, j + 1);
                copyUntil(close < 0 ? n : close + tag.size());
            } else {
                copyUntil(i + 1);
            }
        } else if (c == u':') {
            // A cast copies both colons at once, so the second one is never read as the start of a
            // placeholder.
            if (i + 1 < n && sql[i + 1] == u':') {
                copyUntil(i + 2);
            } else if (i + 1 < n && isIdentChar(sql[i + 1])) {
                qsizetype j = i + 1;
                while (j < n && isIdentChar(sql[j]))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                qsizetype index = -1;
                // The lookup is linear and ignores case: ':a + :b + :A' becomes '$1 + $2 + $1'
                // with names [a, b].
                for (qsizetype k = 0; k < parsed.names.size(); ++k) {
                    if (parsed.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                        index = k;
                        break;
                    }
                }
                if (index < 0) {
                    parsed.names.append(name);
                    index = parsed.names.size() - 1;
                }
                out.append(u'$');
                out.append(QString::number(index + 1));
                i = j;
            } else {
                // A lone colon, at the end or before a non-identifier character, is copied as it
                // is.
                copyUntil(i + 1);
            }
        } else {
            // Plain text runs up to the next character that could open one of the regions above;
            // the run always holds at least the current character.
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql[j];
                if (d == u'\'' || d == u'"' || d == u'-' || d == u'/' || d == u'$' || d == u':')
                    break;
                ++j;
            }
            copyUntil(j);
        }
    }
    parsed.text = out.toUtf8();
    return parsed;
}

} // namespace kavro
