#pragma once

#include <QString>

#include <tuple>

class QObject;

namespace kavro {
class ClientDataSet;
class Connection;
class DataSource;
class Provider;
class Query;
} // namespace kavro

// The chain every editable list of the screens stands on: a query, its provider writing
// one table, the client data set the user edits (refused rows go to the update-error
// dialog, changes an earlier apply kept are asked about) and the data source the controls
// bind to.
struct EditableList
{
    kavro::Query *query = nullptr;
    kavro::Provider *provider = nullptr;
    kavro::ClientDataSet *data = nullptr;
    kavro::DataSource *source = nullptr;

    // For handing the parts to a screen's members in one step: std::tie(q, p, d, s) = list.parts().
    std::tuple<kavro::Query *, kavro::Provider *, kavro::ClientDataSet *, kavro::DataSource *> parts() const
    {
        return {query, provider, data, source};
    }
};

// The object names of the four parts; prefixed() gives the usual Q_/DSP_/CDS_/DTS_ names.
struct EditableListNames
{
    QString query, provider, data, source;

    static EditableListNames prefixed(const QString &subject);
};

// The parts are children of owner.
EditableList makeEditableList(kavro::Connection &connection, QObject *owner, const EditableListNames &names,
                              const QString &sql, const QString &updateTable);

// Every post and every delete of the list is written to the database at once.
void applyEachChange(kavro::ClientDataSet *data);
