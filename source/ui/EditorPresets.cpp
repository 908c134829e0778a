/*
 * The editor's preset handling: the preset menu, the save and make-pack dialogs, the pack install
 * chooser and folder opening. Each of these is asynchronous, and every callback holds a
 * SafePointer so it does nothing once the editor is gone. Dialogs go through openDialog, which
 * owns them. Results reach the processor's load, save and install methods or exportPresetPack, and
 * failures appear as warnings through notifyUser.
 */
#include "OstraEditor.h"

#include "DownloadFolder.h"
#include "PresetMenu.h"
#include "Seams.h"
#include "TopBar.h"
#include "presets/PackStore.h"
#include "presets/UserPresets.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{

namespace
{
// An empty File means no folder is known; otherwise the folder is created first, so one not yet
// made can still be opened.
void openFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return;
    folder.createDirectory();
    if (folder.isDirectory())
        openOnDesktop (DesktopRequest::openFolder, folder);
}

void warn (const juce::String& title, const juce::String& text, juce::Component* associated)
{
    notifyUser ({ juce::MessageBoxIconType::WarningIcon, title, text }, associated);
}
}

void OstraEditor::stepPreset (int delta)
{
    processor.stepPreset (delta);
}

void OstraEditor::rescanPacks()
{
    processor.rescanPacks();
}

void OstraEditor::showPresetMenu()
{
    // Without the top bar there is no name button to anchor the menu to.
    if (topBar == nullptr)
        return;

    // Rescans before building the menu, so packs added or removed since it was last opened appear.
    rescanPacks();
    const PresetSelection selection { processor.getPresetName(), processor.getBankIndex(), processor.getPresetIndex() };
    // The callback keeps this exact list, so a chosen user-preset index refers to the entries the
    // menu showed even if the files change before the choice arrives.
    const auto userPresets = listUserPresets();

    // A pop-up menu takes no look-and-feel from the component it opens on.
    auto menu = buildPresetMenu (selection, processor.getPacks(), userPresets);
    menu.setLookAndFeel (&lookAndFeel);

    juce::Component::SafePointer<OstraEditor> editor (this);
    // The flag stays set until the menu's callback clears it, and that happens only while the
    // editor still exists.
    presetMenuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&topBar->nameButton),
                        [editor, userPresets] (int id)
                        {
                            if (auto* shown = editor.getComponent())
                            {
                                shown->presetMenuOpen = false;
                                shown->handlePresetMenuResult (id, userPresets);
                            }
                        });
}

void OstraEditor::handlePresetMenuResult (int id, const juce::Array<juce::File>& userPresets)
{
    using Kind = PresetMenuChoice::Kind;
    const auto choice = decodePresetMenuId (id);
    switch (choice.kind)
    {
        case Kind::nothing:        break;
        case Kind::saveSound:      showSavePresetDialog(); break;
        case Kind::openUserFolder: openFolder (userPresetFolder()); break;
        case Kind::installPack:    chooseAndInstallPack(); break;
        case Kind::openPackFolder: openFolder (packsFolder()); break;
        case Kind::makePack:       showMakePackDialog(); break;
        // The index comes straight from the menu id; applyFactoryPreset ignores an index outside
        // the factory bank.
        case Kind::factoryPreset:  processor.applyFactoryPreset (choice.index); break;
        case Kind::packPreset:     processor.loadPackPreset (choice.bank, choice.index); break;
        case Kind::userPreset:
            // Ids name entries of the list the menu showed; one beyond it loads nothing.
            if (choice.index < userPresets.size())
                processor.loadPresetFile (userPresets[choice.index], -1);
            break;
    }
}

void OstraEditor::showSavePresetDialog()
{
    auto dialog = openDialog.make ("Save preset", "Name for this sound:", this);
    dialog->addTextEditor ("name", processor.getPresetName(), {});
    // Return gives result 1 and Escape gives 0; the handler acts only on 1, so Cancel or closing
    // the dialog saves nothing.
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<OstraEditor> editor (this);
    openDialog.open (std::move (dialog),
                     [editor] (int result, juce::AlertWindow& shown)
                     {
                         // The dialog can report after the editor has gone, so the SafePointer is
                         // checked before the editor is used.
                         if (result == 1 && editor != nullptr)
                             editor->saveUserPreset (shown.getTextEditorContents ("name"));
                     });
}

void OstraEditor::saveUserPreset (const juce::String& typedName)
{
    // A name that is blank after trimming returns silently, with no warning, unlike the empty pack
    // name below.
    const auto name = typedName.trim();
    if (name.isEmpty())
        return;
    if (! processor.savePresetFile (name))
        warn ("Save preset", "Couldn't write the preset file.", this);
}

void OstraEditor::showMakePackDialog()
{
    auto dialog = openDialog.make ("Make a pack",
                                   "Bundle all your saved presets into one .quarnpack file you can share or sell.", this);
    dialog->addTextEditor ("name", "My Quarn Pack", "Pack name:");
    dialog->addTextEditor ("author", {}, "Your name:");
    dialog->addTextEditor ("desc", {}, "Description:");
    dialog->addButton ("Make pack", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<OstraEditor> editor (this);
    openDialog.open (std::move (dialog),
                     [editor] (int result, juce::AlertWindow& shown)
                     {
                         if (result == 1 && editor != nullptr)
                             editor->makePackFromDialog (shown.getTextEditorContents ("name"),
                                                         shown.getTextEditorContents ("author"),
                                                         shown.getTextEditorContents ("desc"));
                     });
}

void OstraEditor::makePackFromDialog (const juce::String& typedName, const juce::String& typedAuthor,
                                      const juce::String& typedDescription)
{
    const auto name = typedName.trim();
    if (name.isEmpty())
    {
        warn ("Make a pack", "Give the pack a name.", this);
        return;
    }

    juce::File written;
    // On success exportPresetPack returns an empty string and sets `written`, which is then
    // revealed on the desktop; otherwise the returned text is shown as the warning.
    const auto problem = exportPresetPack (name, typedAuthor.trim(), typedDescription.trim(), written);
    if (problem.isNotEmpty())
        warn ("Make a pack", problem, this);
    else
        openOnDesktop (DesktopRequest::revealFile, written);
}

void OstraEditor::chooseAndInstallPack()
{
    // The chooser is held by the editor because launchAsync needs it to stay alive until it
    // reports; both pack extensions are accepted.
    packChooser = std::make_unique<juce::FileChooser> (
        "Install a Quarn preset pack", downloadFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)),
        "*.quarnpack;*.ostrapack", true);

    juce::Component::SafePointer<OstraEditor> editor (this);
    packChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [editor] (const juce::FileChooser& chooser)
                              {
                                  if (auto* shown = editor.getComponent())
                                      shown->showPackInstallResult (chooser.getResult());
                              });
}

void OstraEditor::showPackInstallResult (const juce::File& chosen)
{
    // Cancelled, or a folder.
    if (! chosen.existsAsFile())
        return;

    juce::String summary;
    // installPack returns an error text, empty on success, and fills summary, which the success
    // message quotes.
    const auto error = processor.installPack (chosen, summary);

    if (error.isNotEmpty())
        warn ("Couldn't install the pack", error, this);
    else
        notifyUser ({ juce::MessageBoxIconType::InfoIcon, "Pack installed",
                      "Installed " + summary + ".\nYou'll find it under Packs in the preset menu." },
                    this);
}
} // namespace ostra::ui
