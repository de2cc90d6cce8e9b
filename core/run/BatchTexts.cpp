/*
 * Builds the coloured text runs shown after a batch and on interruption from the counts of a
 * TProcessingState. Which counts are nonzero decides the wording, the heading and the colour
 * roles. Russian nouns and participles agree with their counts through GetPluralForm, and
 * CountLine formats the aligned statistics lines that the summary and the interruption text share.
 */
#include "core/run/BatchTexts.h"

#include "core/text/PluralForms.h"
#include "core/text/TextFormat.h"

namespace kvaderon {

namespace {

const std::string& FilesWord(std::int64_t ACount) {
    static const std::string one = "файл", few = "файла", many = "файлов";
    return GetPluralForm(ACount, one, few, many);
}

const std::string& ProcessedWord(std::int64_t ACount) {
    static const std::string one = "обработан", few = "обработаны", many = "обработано";
    return GetPluralForm(ACount, one, few, many);
}

const std::string& SkippedWord(std::int64_t ACount) {
    static const std::string one = "пропущен", few = "пропущены", many = "пропущено";
    return GetPluralForm(ACount, one, few, many);
}

// The statistics lines shared by the result summary and the interruption text.
std::string CountLine(const char* ALabel, int ACount) {
    // Each label ends with its count and a space, so the agreeing noun follows; with 3 the
    // processed label gets the few-form noun.
    return FormatText(ALabel, {ACount}) + FilesWord(ACount) + "\n";
}

constexpr const char* processedLabel = "✓ Обработано:     %d ";
constexpr const char* skippedLabel = "↷ Пропущено:      %d ";
constexpr const char* errorsLabel = "✗ С ошибками:     %d ";
constexpr const char* notAttemptedLabel = "⏹ Не обработано:  %d ";

} // namespace

TTextRuns BuildFinalStatusText(const TProcessingState& AState) {
    const int processed = AState.ProcessedCount();
    const int skipped = AState.SkippedCount();
    const int errors = AState.ErrorCount();
    const int notAttempted = AState.NotAttemptedCount();
    const std::string time = AState.PureTimeStr();
    // Any file not attempted makes the status an interrupted one, whatever the other counts are.
    std::string text = (notAttempted > 0 ? "Прервано: " : "Готово: ") + ProcessedWord(processed);
    // Four shapes: when all files are processed the noun is named; an interruption alone gives
    // just the number; skips add the skipped count; errors add both the skipped and the error
    // counts.
    if (errors == 0 && skipped == 0 && notAttempted == 0)
        text += FormatText(" %d ", {processed}) + FilesWord(processed);
    else if (errors == 0 && skipped == 0)
        text += FormatText(" %d", {processed});
    else if (errors == 0)
        text += FormatText(" %d, ", {processed}) + SkippedWord(skipped) + FormatText(" %d", {skipped});
    else
        text +=
            FormatText(" %d, ", {processed}) + SkippedWord(skipped) + FormatText(" %d, ошибок %d", {skipped, errors});
    if (notAttempted > 0)
        text += FormatText(", не обработано %d", {notAttempted});
    text += FormatText(" за %s", {time});
    // Errors outrank an interruption for the colour; only a run with neither is OK, even when
    // files were skipped.
    const TColorRole role = errors > 0         ? TColorRole::crError
                            : notAttempted > 0 ? TColorRole::crWarning
                                               : TColorRole::crOK;
    return {{text, role, false}};
}

TTextRuns BuildResultSummary(const TProcessingState& AState) {
    const int processed = AState.ProcessedCount();
    const int skipped = AState.SkippedCount();
    const int errors = AState.ErrorCount();
    const int notAttempted = AState.NotAttemptedCount();
    // The heading checks interruption before errors, while the colour checks errors first, so an
    // interrupted run with errors gets the interruption heading in the error colour.
    const char* heading = notAttempted > 0 ? "ОБРАБОТКА ПРЕРВАНА"
                          : errors > 0     ? "ОБРАБОТКА ЗАВЕРШЕНА С ОШИБКАМИ"
                          : skipped > 0    ? "ОБРАБОТКА ЗАВЕРШЕНА"
                                           : "ОБРАБОТКА УСПЕШНО ЗАВЕРШЕНА!";
    const TColorRole headingRole = errors > 0         ? TColorRole::crError
                                   : notAttempted > 0 ? TColorRole::crWarning
                                                      : TColorRole::crOK;
    std::string statistics = "\nСТАТИСТИКА:\n" + CountLine(processedLabel, processed);
    // Each line appears when its state or a worse one is present, so the skipped line shows with
    // errors even when nothing was skipped.
    if (errors > 0 || skipped > 0 || notAttempted > 0)
        statistics += CountLine(skippedLabel, skipped);
    if (errors > 0 || notAttempted > 0)
        statistics += CountLine(errorsLabel, errors);
    if (notAttempted > 0)
        statistics += CountLine(notAttemptedLabel, notAttempted);
    // The time line's symbol changes when there were errors.
    statistics += FormatText(errors > 0 ? "⏰ Время:          %s" : "▶ Время:          %s", {AState.PureTimeStr()});
    return {
        {std::string(heading) + "\n", headingRole, true},
        {statistics, TColorRole::crNames, false},
    };
}

TTextRuns BuildInterruptedRunLine(int ANotAttempted) {
    // The noun agrees with ANotAttempted, and the run ends with a line break.
    return {{FormatText("Обработка прервана: не обработано %d ", {ANotAttempted}) + FilesWord(ANotAttempted) + "\n",
             TColorRole::crWarning, true}};
}

TTextRuns BuildInterruptionText(const TProcessingState& AState, const std::string& AFileName) {
    // All three count lines are always shown here, zeros included, unlike in the summary.
    TTextRuns runs{
        {"Обработка прервана на файле: ", TColorRole::crNames, false},
        {AFileName, TColorRole::crFileName, false},
        {"\n\nСТАТИСТИКА:\n" + CountLine(processedLabel, AState.ProcessedCount()) +
             CountLine(skippedLabel, AState.SkippedCount()) + CountLine(errorsLabel, AState.ErrorCount()) +
             FormatText("▶ Время:          %s", {AState.PureTimeStr()}),
         TColorRole::crNames, false},
    };
    // Only a standing overwrite-all or skip-all choice is mentioned; fcmNone adds nothing.
    switch (AState.ConflictMode()) {
    case TFileConflictMode::fcmOverwriteAll:
        runs.push_back({"\n\nТекущий режим: ПЕРЕЗАПИСАТЬ ВСЕ", TColorRole::crWarning, false});
        break;
    case TFileConflictMode::fcmSkipAll:
        runs.push_back({"\n\nТекущий режим: ПРОПУСТИТЬ ВСЕ", TColorRole::crWarning, false});
        break;
    case TFileConflictMode::fcmNone:
        break;
    }
    return runs;
}

} // namespace kvaderon
