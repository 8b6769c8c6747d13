#pragma once

namespace kavro::module {

// Qt's own texts in Brazilian Portuguese for the module's windows: the buttons of message
// boxes, the calendar, the print, preview and file dialogs, the names of keys in menus.
// A host that installed its own catalogue for Qt keeps it: the module then adds nothing.
class QtTranslations
{
public:
    // True when a catalogue was installed by this call.
    static bool install();
    // Removes what install() added; a host's catalogue is never touched.
    static void remove();
    static bool installed();
    // True when some catalogue already translates Qt's own texts.
    static bool hostHasOwn();
};

} // namespace kavro::module
