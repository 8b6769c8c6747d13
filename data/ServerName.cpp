#include "data/ServerName.h"

#include <QStringList>

namespace kavro {

namespace {

// Query parameters whose key is not in this list are skipped without error, so options, user or
// application_name never reach the keywords.
const char *const allowedKeywords[] = {"host", "port", "dbname", "service", "sslmode"};

bool hasControl(const QByteArray &value)
{
    for (char c : value) {
        // Bytes below 0x20 and DEL, e.g. a newline or tab, make a value unacceptable.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

bool isPort(const QString &text)
{
    // One to five ASCII digits, so "5432" passes and "" or "54a" fail.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isHostName(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Letters and digits must also be ASCII: isLetterOrNumber alone would let accented letters
        // through, which the > 0x7f test excludes.
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

bool isServiceName(const QString &text)
{
    return isHostName(text);
}

// A Unix socket directory: an absolute path without blanks or quotes.
bool isSocketDir(const QString &text)
{
    if (!text.startsWith(u'/'))
        return false;
    for (QChar c : text) {
        // Also refuses backslash, '=' and ',' anywhere in the path.
        if (c.isSpace() || c == u'\'' || c == u'"' || c == u'\\' || c == u'=' || c == u',')
            return false;
    }
    return true;
}

bool isIpv6(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Only checks the characters: hex digits, colons, dots for an embedded IPv4 part and '%'
        // for a zone; the address's structure is not checked.
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':'
              || c == u'.' || c == u'%'))
            return false;
    }
    return true;
}

// host, [v6] or /socket/dir with an optional :port; false when neither.
bool splitHostPort(const QString &spec, QString &host, QString &port)
{
    host.clear();
    port.clear();
    QString rest = spec;
    if (rest.startsWith(u'[')) {
        // Bracket form: "[::1]:5433" gives host "::1" and port "5433", while "[::1]" alone gives
        // no port.
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return false;
        host = rest.mid(1, close - 1);
        rest = rest.mid(close + 1);
        if (!isIpv6(host))
            return false;
        if (rest.isEmpty())
            return true;
        if (!rest.startsWith(u':'))
            return false;
        port = rest.mid(1);
        return isPort(port);
    }
    // The last colon splits off the port: "db.example.com:5432" gives host "db.example.com" and
    // port "5432".
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon >= 0) {
        port = rest.mid(colon + 1);
        rest = rest.left(colon);
        if (!isPort(port))
            return false;
    }
    host = rest;
    // An empty host is accepted, so ":5432" yields only a port.
    return host.isEmpty() || isHostName(host) || isSocketDir(host);
}

QString percentDecoded(const QString &text, bool *ok)
{
    const QByteArray raw = text.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%') {
            // Every '%' must be followed by two hex digits: "%2F" passes, while "%zz" or a
            // trailing "%2" fails the whole text.
            if (i + 2 >= raw.size() || !isxdigit(static_cast<unsigned char>(raw[i + 1]))
                || !isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
                *ok = false;
                return {};
            }
        }
    }
    *ok = true;
    // The decoded bytes are read as UTF-8, so "%C3%A7" gives "ç".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

const QString invalidText = QStringLiteral(
    "SERVER NAME inválido: informe um serviço do pg_service.conf, uma URI "
    "postgresql://… ou host[:porta]/banco");

} // namespace

QByteArray ServerName::value(const char *keyword) const
{
    // Linear search over the stored pairs; an absent keyword gives an empty byte array.
    for (const auto &[k, v] : m_keywords) {
        if (k == keyword)
            return v;
    }
    return {};
}

ServerName ServerName::parse(const QString &input)
{
    ServerName result;
    const QString text = input.trimmed();
    QList<std::pair<QByteArray, QString>> found;
    // A repeated key replaces the earlier value in its first position, so a URI path database
    // followed by ?dbname=other ends as "other".
    auto set = [&](const QByteArray &key, const QString &value) {
        for (auto &entry : found) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        found.append({key, value});
    };
    // Clearing the keywords means an invalid result never exposes part of what was parsed.
    auto fail = [&](const QString &why) {
        result.m_keywords.clear();
        result.m_error = why;
        return result;
    };

    if (text.isEmpty())
        return fail(QStringLiteral("SERVER NAME não informado"));

    if (text.startsWith(u"postgresql://", Qt::CaseInsensitive)
        || text.startsWith(u"postgres://", Qt::CaseInsensitive)) {
        QString rest = text.mid(text.indexOf(u"://") + 3);
        QString query;
        // The query is cut off before looking for the path, so a '/' inside a query value, as in
        // host=/tmp/kavro-ab12, is not taken as the path.
        const qsizetype q = rest.indexOf(u'?');
        if (q >= 0) {
            query = rest.mid(q + 1);
            rest = rest.left(q);
        }
        QString authority = rest;
        QString path;
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0) {
            authority = rest.left(slash);
            path = rest.mid(slash + 1);
        }
        const qsizetype at = authority.lastIndexOf(u'@');
        // The last '@' ends the user part, so an '@' inside a password does not leave part of it
        // in the host list.
        if (at >= 0)
            authority = authority.mid(at + 1); // user and password come from the settings
        QStringList hosts, ports;
        bool anyHost = false, anyPort = false;
        if (!authority.isEmpty()) {
            for (const QString &spec : authority.split(u',')) {
                bool ok = false;
                const QString decoded = percentDecoded(spec, &ok);
                QString host, port;
                if (!ok || !splitHostPort(decoded, host, port))
                    return fail(invalidText);
                hosts.append(host);
                // Host and port lists stay aligned: "a:5432,b" gives host "a,b" and port "5432,".
                ports.append(port);
                anyHost |= !host.isEmpty();
                anyPort |= !port.isEmpty();
            }
        }
        if (anyHost)
            set("host", hosts.join(u','));
        if (anyPort)
            set("port", ports.join(u','));
        if (!path.isEmpty()) {
            bool ok = false;
            const QString db = percentDecoded(path, &ok);
            if (!ok)
                return fail(invalidText);
            set("dbname", db);
        }
        if (!query.isEmpty()) {
            for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
                const qsizetype eq = pair.indexOf(u'=');
                // eq <= 0 refuses both a pair without '=' and one with an empty key.
                if (eq <= 0)
                    return fail(invalidText);
                bool okKey = false, okValue = false;
                const QString key = percentDecoded(pair.left(eq), &okKey);
                const QString value = percentDecoded(pair.mid(eq + 1), &okValue);
                if (!okKey || !okValue)
                    return fail(invalidText);
                const QByteArray k = key.toLatin1();
                bool allowed = false;
                for (const char *a : allowedKeywords)
                    allowed |= k == a;
                if (!allowed)
                    continue; // options, application_name, user … never come from here
                if (k == "host") {
                    for (const QString &h : value.split(u',')) {
                        QString hh, pp;
                        // Each host in the query may be a name, a bracketed IPv6 address or a
                        // socket directory, but may not carry its own port.
                        if (!splitHostPort(h, hh, pp) || !pp.isEmpty())
                            return fail(invalidText);
                    }
                } else if (k == "port") {
                    for (const QString &p : value.split(u',')) {
                        // Empty port entries are allowed so the list can stay aligned with a host
                        // list.
                        if (!p.isEmpty() && !isPort(p))
                            return fail(invalidText);
                    }
                }
                set(k, value);
            }
        }
    } else if (text.contains(u'/')) {
        // The last slash separates the database, so "/tmp/kavro-ab12/kavro" gives socket directory
        // "/tmp/kavro-ab12" and database "kavro".
        const qsizetype slash = text.lastIndexOf(u'/');
        const QString spec = text.left(slash);
        const QString db = text.mid(slash + 1);
        QString host, port;
        if (db.isEmpty() || !splitHostPort(spec, host, port))
            return fail(invalidText);
        if (!host.isEmpty())
            set("host", host);
        if (!port.isEmpty())
            set("port", port);
        set("dbname", db);
    } else {
        // Without a scheme or slash the whole text must be a service name, checked by the same
        // rule as a host name.
        if (!isServiceName(text))
            return fail(invalidText);
        set("service", text);
    }

    for (const auto &[key, value] : found) {
        const QByteArray bytes = value.toUtf8();
        // Checked after percent-decoding, so an encoded "%0A" is refused just like a literal
        // newline.
        if (hasControl(bytes))
            return fail(invalidText);
        result.m_keywords.emplace_back(key, bytes);
    }
    return result;
}

} // namespace kavro
