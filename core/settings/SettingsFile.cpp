/*
 * Maps the stored settings onto keys of the "Application", "Files" and "Colors" sections of a
 * TIniFile. Reading starts from the defaults, so each absent or unusable key keeps its default.
 * Writing goes key by key, leaves the rest of the file alone and leaves saving to disk to the
 * caller. The colour keys come from ColorRoles, one "_B" and one "_W" key per role.
 */
#include "core/settings/SettingsFile.h"

#include "core/run/TargetPath.h"
#include "core/settings/DefaultSettings.h"
#include "core/text/ColorNames.h"
#include "core/text/ColorText.h"

#include <stdexcept>

namespace kvaderon {

namespace {

// An absent key and a text that StringToColor rejects with std::invalid_argument both give
// ADefault; any other exception passes on to the caller.
TColor ReadColor(const TIniFile& AFile, const std::string& AKey, TColor ADefault) {
    const std::optional<std::string> text = AFile.ReadValue("Colors", AKey);
    if (!text)
        return ADefault;
    try {
        return StringToColor(*text);
    } catch (const std::invalid_argument&) {
        return ADefault;
    }
}

// A prefix or postfix that would lead out of the destination folder counts as absent.
std::string ReadNamePart(const TIniFile& AFile, const char* AKey, const std::string& ADefault) {
    // ReadString already gives ADefault for an absent key; the check then also replaces a present
    // value that IsNamePart refuses.
    std::string part = AFile.ReadString("Files", AKey, ADefault);
    return IsNamePart(part) ? part : ADefault;
}

// ReadValue takes one pair of enclosing quotes off, so leading and trailing blanks survive the
// round trip.
std::string Quoted(const std::string& AText) {
    return "\"" + AText + "\"";
}

} // namespace

TStoredSettings DefaultStoredSettings() {
    TStoredSettings settings;
    settings.App = DefaultAppSettings();
    settings.Width = DefaultWindowWidth;
    settings.Height = DefaultWindowHeight;
    return settings;
}

TStoredSettings ReadStoredSettings(const TIniFile& AFile) {
    TStoredSettings settings = DefaultStoredSettings();
    settings.App.LastStyle = AFile.ReadString("Application", "VCLStyle", DefaultStyleName);
    settings.Height = AFile.ReadInteger("Application", "Height", DefaultWindowHeight);
    settings.Width = AFile.ReadInteger("Application", "Width", DefaultWindowWidth);
    settings.LastOpenFolder = AFile.ReadString("Files", "LastOpenFolder", "");
    settings.LastSaveFolder = AFile.ReadString("Files", "LastSaveFolder", "");
    settings.App.Prefix = ReadNamePart(AFile, "Prefix", settings.App.Prefix);
    settings.App.Postfix = ReadNamePart(AFile, "Postfix", settings.App.Postfix);
    // Only exactly 1 turns verification on, while any nonzero value turns inverted previews on, so
    // a stored 2 gives false for the first and true for the second.
    settings.App.VerifyAfterWrite = AFile.ReadInteger("Files", "VerifyAfterWrite", 0) == 1;
    settings.App.InvertPreviews = AFile.ReadInteger("Files", "InvertPreviews", 0) != 0;
    TOutputColorsBW& colors = settings.App.OutputColorsBW;
    for (const TColorRoleEntry& role : ColorRoles) {
        // Each role's current colour, already its default, is the fallback. For the role FileName
        // the keys are "FileName_B" for the dark set and "FileName_W" for the light one.
        colors.B.*role.Color = ReadColor(AFile, role.Key + std::string("_B"), colors.B.*role.Color);
        colors.W.*role.Color = ReadColor(AFile, role.Key + std::string("_W"), colors.W.*role.Color);
    }
    return settings;
}

void WriteStoredSettings(TIniFile& AFile, const TStoredSettings& ASettings) {
    // A key missing from the file is added at the end of its section, and a missing section at the
    // end of the file, so a new file gets its sections and keys in the order of these calls.
    AFile.WriteString("Application", "VCLStyle", ASettings.App.LastStyle);
    AFile.WriteInteger("Application", "Height", ASettings.Height);
    AFile.WriteInteger("Application", "Width", ASettings.Width);
    AFile.WriteString("Files", "LastOpenFolder", ASettings.LastOpenFolder);
    AFile.WriteString("Files", "LastSaveFolder", ASettings.LastSaveFolder);
    AFile.WriteString("Files", "Prefix", Quoted(ASettings.App.Prefix));
    AFile.WriteString("Files", "Postfix", Quoted(ASettings.App.Postfix));
    AFile.WriteInteger("Files", "VerifyAfterWrite", ASettings.App.VerifyAfterWrite ? 1 : 0);
    AFile.WriteInteger("Files", "InvertPreviews", ASettings.App.InvertPreviews ? 1 : 0);
    const TOutputColorsBW& colors = ASettings.App.OutputColorsBW;
    for (const TColorRoleEntry& role : ColorRoles) {
        AFile.WriteString("Colors", role.Key + std::string("_B"), ColorToString(colors.B.*role.Color));
        AFile.WriteString("Colors", role.Key + std::string("_W"), ColorToString(colors.W.*role.Color));
    }
}

} // namespace kvaderon
