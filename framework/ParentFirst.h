#pragma once

namespace kavro {
class ClientDataSet;
}

// Run by a child list before each of its rows is written, so that the parent row (an
// asset, a vehicle, an equipment) is in the database before its children: a parent being
// inserted or edited is posted, applied and put back into edit; a parent in browse is left
// alone. A parent the database refused (shown in the update-error dialog, still pending)
// throws kavro::Abort after going back into edit, so the child is not written.
void saveParentFirst(kavro::ClientDataSet &parent);
