/*
 * Renders coloured text runs for the terminal. EscapeControls walks the text one UTF-8 sequence at
 * a time and writes control characters and invalid bytes as hex escapes; RenderRuns sends each run
 * through it and, when colours are on, wraps each line's piece in an ANSI sequence for the run's
 * role.
 */
#include "cli/TerminalText.h"

#include "core/text/Utf8.h"

#include <cstdio>

namespace kvaderon::cli {

std::string EscapeControls(std::string_view AText, bool AKeepLineBreaks) {
    std::string out;
    out.reserve(AText.size());
    auto escapeBytes = [&](std::string_view ABytes) {
        for (const char c : ABytes) {
            char escaped[5];
            // Each byte becomes four characters, e.g. 0x1B gives "\x1b"; the five-byte buffer
            // holds those four and the terminating NUL.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
        }
    };
    while (!AText.empty()) {
        // A length of 0 marks a byte that starts no valid sequence; it is escaped alone and the
        // walk goes on at the next byte.
        const std::size_t length = Utf8SequenceLength(AText);
        const auto lead = static_cast<unsigned char>(AText[0]);
        const bool lineBreak = lead == '\n' && AKeepLineBreaks;
        // C0 controls and DEL; C1 controls U+0080..U+009F (two bytes from 0xC2 0x80); stray bytes.
        const bool control = (lead < 0x20 && !lineBreak) || lead == 0x7F ||
                             (length == 2 && lead == 0xC2 && static_cast<unsigned char>(AText[1]) < 0xA0);
        const std::size_t taken = length == 0 ? 1 : length;
        if (length == 0 || control)
            escapeBytes(AText.substr(0, taken));
        else
            out.append(AText.substr(0, taken));
        AText.remove_prefix(taken);
    }
    return out;
}

namespace {

// Colours that read on dark and on light terminal backgrounds; 39 is the terminal's own.
const char* RoleColorCode(TColorRole ARole) {
    switch (ARole) {
    case TColorRole::crFileName:
        return "39";
    case TColorRole::crNames:
        return "39";
    case TColorRole::crValues:
        return "36";
    case TColorRole::crSeparators:
        return "39";
    case TColorRole::crOK:
        return "32";
    case TColorRole::crWarning:
        return "33";
    case TColorRole::crError:
        return "31";
    }
    return "39";
}

// Empty pieces get no sequence at all, so blank lines and a run that ends in a line break add no
// empty colour pairs.
void AppendColored(std::string& AOut, std::string_view APiece, const TTextRun& ARun) {
    if (APiece.empty())
        return;
    AOut += "\x1b[";
    // A bold run opens with "\x1b[1;", e.g. a bold name in the terminal's own colour becomes
    // "\x1b[1;39m".
    if (ARun.Bold)
        AOut += "1;";
    AOut += RoleColorCode(ARun.Role);
    AOut += 'm';
    AOut += APiece;
    AOut += "\x1b[0m";
}

} // namespace

std::string RenderRuns(const TTextRuns& ARuns, bool AColored) {
    std::string out;
    for (const auto& run : ARuns) {
        // A name keeps only the line break that ends its run; one inside it is shown escaped.
        std::string_view text = run.Text;
        // A file name is escaped with line breaks off, so a '\n' inside it shows as "\x0a"; only
        // its final one is cut off first and put back after escaping.
        const bool endsLine = run.Role == TColorRole::crFileName && !text.empty() && text.back() == '\n';
        if (endsLine)
            text.remove_suffix(1);
        std::string shown = EscapeControls(text, run.Role != TColorRole::crFileName);
        if (endsLine)
            shown += '\n';
        if (!AColored) {
            out += shown;
            continue;
        }
        std::string_view rest = shown;
        // Each line's piece is coloured and reset before its '\n', so no colour carries over into
        // the next line.
        for (auto lineBreak = rest.find('\n'); lineBreak != std::string_view::npos; lineBreak = rest.find('\n')) {
            AppendColored(out, rest.substr(0, lineBreak), run);
            out += '\n';
            rest.remove_prefix(lineBreak + 1);
        }
        AppendColored(out, rest, run);
    }
    return out;
}

} // namespace kvaderon::cli
