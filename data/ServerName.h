#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace kavro {

// What "SERVER NAME" may say, in the forms a PostgreSQL user gives:
//   a service of pg_service.conf        kavro
//   a connection URI                    postgresql://host:5432/kavro?sslmode=require
//                                       postgresql:///kavro?host=/tmp/kavro-ab12&port=5432
//   host[:port]/database                db.example.com:5432/kavro, /tmp/kavro-ab12/kavro
// Only host, port, dbname, service and sslmode come out of it; a URI's user, password
// and other options are dropped, and any other text is refused, so no setting can add
// connection options.
class ServerName
{
public:
    using Keywords = std::vector<std::pair<QByteArray, QByteArray>>;

    static ServerName parse(const QString &text);

    bool isValid() const { return m_error.isEmpty(); }
    // Why the text was refused; never repeats the text itself (a URI may hold a password).
    const QString &errorString() const { return m_error; }
    const Keywords &keywords() const { return m_keywords; }
    QByteArray value(const char *keyword) const;

private:
    Keywords m_keywords;
    QString m_error;
};

} // namespace kavro
