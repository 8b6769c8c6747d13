#pragma once

#include "data/Connection.h"
#include "data/DataSet.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace kavro {

// A statement with ":name" parameters on a Connection. Opened on its own it holds its
// rows read-only (helper routines, small look-ups); under a Provider it only streams its
// rows to a ClientDataSet. Its fields carry the provider flags that the after-open event
// sets (SetFlagKey / SetFlagField) and that the provider hands on.
class Query : public DataSet
{
    Q_OBJECT
public:
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Query() override;

    void setConnection(Connection *connection) { m_connection = connection; }
    Connection *connection() const { return m_connection; }

    // Setting the text closes the query; parameters already set are kept.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }

    // A parameter's value; its QVariant type says how it is sent (see Param). A null of a
    // type (QVariant(QMetaType::fromType<double>())) is a typed NULL.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    bool hasParam(const QString &name) const;
    void clearParams() { m_params.clear(); }
    const Params &params() const { return m_params; }

    // Runs the statement and keeps its rows; the current row is the first.
    void open() override;
    void close() override;
    // Runs a statement that returns no rows to keep (ExecSQL); the result tells affected rows.
    Result exec();

    // Streams the rows of `statement` in batches through a cursor, inside the open
    // transaction or in one of its own: `prepared` once the fields exist (before the
    // after-open event), `described` after it, `batch` per batch of at most batchSize rows.
    // The statement is the query's own text or one its provider derived from it, with the
    // same columns and parameters.
    void fetch(const QString &statement, int batchSize, const std::function<void(const Result &)> &prepared,
               const std::function<void(const Result &)> &described,
               const std::function<void(const Result &)> &batch);

    // The rows of the last open().
    const Result &result() const { return m_result; }

    int recordCount() const override { return m_result.rowCount(); }
    QVariant valueAt(int row, int field) const override;
    void setFieldValue(int field, const QVariant &value) override; // throws: a query is read-only

private:
    void prepareFields(const Result &result);

    Connection *m_connection = nullptr;
    QString m_sql;
    Params m_params;
    Result m_result;
};

// Whether a statement is a plain query (SELECT, WITH, VALUES, TABLE after any comments),
// which can stand behind a cursor or inside a subquery.
bool isPlainQuery(const QString &sql);
// The statement without the semicolons and blanks that may close it.
QString withoutTrailingSemicolon(const QString &sql);

} // namespace kavro
