/*
 * Builds the query, provider, client data set and data source chain behind an editable list. Each
 * part is named and owned by the given QObject, and the data set routes refused rows and kept
 * changes to the dialogs in UReconcilie. A separate call makes the list write each post and delete
 * at once.
 */
#include "framework/EditableList.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Provider.h"
#include "data/Query.h"
#include "framework/UReconcilie.h"

using namespace kavro;

EditableListNames EditableListNames::prefixed(const QString &subject)
{
    // For example, prefixed("Bem") gives Q_Bem, DSP_Bem, CDS_Bem and DTS_Bem.
    return {QStringLiteral("Q_") + subject, QStringLiteral("DSP_") + subject, QStringLiteral("CDS_") + subject,
            QStringLiteral("DTS_") + subject};
}

EditableList makeEditableList(Connection &connection, QObject *owner, const EditableListNames &names,
                              const QString &sql, const QString &updateTable)
{
    EditableList list;
    list.query = new Query(&connection, owner);
    list.query->setObjectName(names.query);
    list.query->setSql(sql);
    list.provider = new Provider(list.query, owner);
    list.provider->setObjectName(names.provider);
    list.provider->setUpdateTableName(updateTable);
    list.data = new ClientDataSet(owner);
    list.data->setObjectName(names.data);
    list.data->setProvider(list.provider);
    list.data->setReconcileHandler(&ShowReconcileError);
    list.data->setKeptChangesHandler(&AskToSendKeptChanges);
    list.source = new DataSource(list.data, owner);
    list.source->setObjectName(names.source);
    return list;
}

void applyEachChange(ClientDataSet *data)
{
    // Plain assignment: a handler set earlier on these events is replaced, and one set later
    // replaces this one.
    data->events.afterPost = [data](DataSet &) { data->applyUpdates(-1); };
    data->events.afterDelete = [data](DataSet &) { data->applyUpdates(-1); };
}
