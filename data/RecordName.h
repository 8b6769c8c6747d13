#pragma once

#include <QString>

namespace kavro {

class DataSet;

// How a user names one row of a data set in messages: a noun ("Bem"), its gender, and the
// field the user knows a row by ("CODIGO_BEM"), never the internal key nor the data set's
// name in the code ("Main_CDS"). Kept with the data set itself.
struct RecordName
{
    QString noun;
    QString userKeyField;
    bool feminine = false;

    bool isEmpty() const { return noun.isEmpty(); }

    static void set(DataSet &dataSet, const RecordName &name);
    static RecordName of(const DataSet &dataSet);
};

} // namespace kavro
