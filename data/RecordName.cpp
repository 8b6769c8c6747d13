/*
 * Stores a RecordName on a data set as three dynamic Qt properties and reads it back from them, so
 * the name stays with the data set object; a data set never given one reads back with empty noun
 * and key and not feminine.
 */
#include "data/RecordName.h"

#include "data/DataSet.h"

#include <QVariant>

namespace kavro {

namespace {
constexpr const char *nounProperty = "kavroRecordNoun";
constexpr const char *keyProperty = "kavroRecordUserKey";
constexpr const char *feminineProperty = "kavroRecordFeminine";
} // namespace

void RecordName::set(DataSet &dataSet, const RecordName &name)
{
    dataSet.setProperty(nounProperty, name.noun);
    dataSet.setProperty(keyProperty, name.userKeyField);
    dataSet.setProperty(feminineProperty, name.feminine);
}

RecordName RecordName::of(const DataSet &dataSet)
{
    return {dataSet.property(nounProperty).toString(), dataSet.property(keyProperty).toString(),
            dataSet.property(feminineProperty).toBool()};
}

} // namespace kavro
