#include "framework/ParentFirst.h"

#include "data/Abort.h"
#include "data/ClientDataSet.h"

using namespace kavro;

void saveParentFirst(ClientDataSet &parent)
{
    if (!parent.isEditing())
        return;
    parent.post();
    // A post event may already have applied it; only the parent's own row counts here.
    if (parent.updateStatus() != UpdateStatus::Unmodified)
        parent.applyUpdates(-1);
    const bool refused = parent.updateStatus() != UpdateStatus::Unmodified;
    if (parent.isActive() && !parent.isEmpty() && !parent.isEditing())
        parent.edit();
    if (refused)
        throw Abort();
}
