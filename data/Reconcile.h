#pragma once

#include "data/DatabaseError.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace kavro {

class ClientDataSet;
class Field;

// The kind of change the database refused.
enum class UpdateKind { Modification, Insertion, Deletion };

// What the data set does with a refused row (after the apply's transaction has ended).
enum class ReconcileAction {
    Skip,    // keep the change pending, go on with the next refused row
    Abort,   // keep this and every later refused change pending, stop asking
    Merge,   // keep the change, on top of the row as it now is in the database
    Correct, // keep the change with the corrected values, for the next apply
    Cancel,  // drop the change: the row returns to its values before it
    Refresh, // drop the change and take the row as it now is in the database
};

// One data field of a refused row. An empty optional is "not assigned": the field was no
// part of the change (new), the change is an insertion (old), or the database reported
// no current value (current).
struct ReconcileField
{
    Field *field = nullptr;
    std::optional<QVariant> newValue;
    std::optional<QVariant> oldValue;
    std::optional<QVariant> curValue;
};

// Everything the update-error dialog shows for one refused row.
struct ReconcileError
{
    ClientDataSet *dataSet = nullptr;
    UpdateKind kind = UpdateKind::Modification;
    DatabaseError error;
    std::vector<ReconcileField> fields; // every field of the row, in field order
    // True when the database reported the row's current values (a conflict).
    bool hasConflict() const;
};

// The handler's answer; for Correct, the corrected new values by field index.
struct ReconcileResult
{
    ReconcileAction action = ReconcileAction::Skip;
    QHash<int, QVariant> corrections;
};

using ReconcileHandler = std::function<ReconcileResult(const ReconcileError &)>;

} // namespace kavro
