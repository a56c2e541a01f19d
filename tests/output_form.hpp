// What a run of the program may have written, judged from the bytes alone.
//
// Every line the program writes ends with CR LF, and a line it reads can hold
// neither CR nor LF, so a well-formed run has no CR without LF after it and no
// LF without CR before it, with one exception: the fatal report, whose first
// line ends with LF alone. So:
//   1. A run that ended with status 0 (end of input) is well-formed lines only,
//      and its last line is ended (the open prompt line is closed).
//   2. A run that ended with status 1 is well-formed lines, possibly an open
//      prompt, then exactly one complete report at the very end:
//        Exception <kind> in Modul <name> bei <8 hex digits>.<LF>
//        <the kind's text>.<CR LF>
// Header-only, so that the fuzz targets can use it as well as the tests.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::testing {

inline bool IsReportText(std::string_view kind, std::string_view text) {
  if (kind == "EInvalidOp") return text == "Ung\374ltige Gleitkommaoperation";
  if (kind == "EZeroDivide") return text == "Gleitkommadivision durch Null";
  if (kind == "EOverflow") return text == "Gleitkomma\374berlauf";
  if (kind == "EOutOfMemory") return text == "Zu wenig Arbeitsspeicher";
  if (kind != "EInOutError") return false;
  for (const std::string_view known :
       {"Datei nicht gefunden", "Ung\374ltiger Dateiname", "Zu viele ge\366ffnete Dateien",
        "Dateizugriff verweigert", "Versuch hinter dem Dateiende zu lesen",
        "Zu wenig Speicherplatz", "Ung\374ltige numerische Eingabe"}) {
    if (text == known) return true;
  }
  constexpr std::string_view Numbered = "E/A-Fehler ";
  if (!text.starts_with(Numbered) || text.size() == Numbered.size()) return false;
  return text.find_first_not_of("0123456789", Numbered.size()) == std::string_view::npos;
}

// Empty when the text is the two-line report of a fatal error, else what is wrong.
inline std::string ReportError(std::string_view report, std::string_view moduleName) {
  const auto fail = [&report](std::string_view what) {
    return std::string(what) + ": [" + std::string(report.substr(0, 200)) + "]";
  };
  constexpr std::string_view Start = "Exception ";
  if (!report.starts_with(Start)) return fail("report does not start with 'Exception '");
  report.remove_prefix(Start.size());
  const std::size_t kindEnd = report.find(' ');
  if (kindEnd == std::string_view::npos) return fail("no kind");
  const std::string_view kind = report.substr(0, kindEnd);
  report.remove_prefix(kindEnd);
  const std::string module = " in Modul " + std::string(moduleName) + " bei ";
  if (!report.starts_with(module)) return fail("module part is not '" + module + "'");
  report.remove_prefix(module.size());
  if (report.size() < 10) return fail("address cut short");
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = report[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
      return fail("address not 8 hex digits");
  }
  if (report.substr(8, 2) != ".\n") return fail("first line does not end in '.' LF");
  report.remove_prefix(10);
  if (!report.ends_with(".\r\n")) return fail("second line does not end in '.' CR LF");
  const std::string_view text = report.substr(0, report.size() - 3);
  if (!IsReportText(kind, text)) return fail("text does not belong to the kind");
  return {};
}

// Empty when the output is a well-formed run that ended with the status, else
// what is wrong.
inline std::string OutputFormError(std::string_view output, int status,
                                   std::string_view moduleName = "quorvel") {
  if (status != 0 && status != 1) return "exit status " + std::to_string(status);
  std::string_view lines = output;
  if (status == 1) {
    // The report's first line ends with the only bare LF of the output.
    std::size_t bare = std::string_view::npos;
    for (std::size_t i = 0; i < output.size(); ++i) {
      if (output[i] == '\n' && (i == 0 || output[i - 1] != '\r')) {
        bare = i;
        break;
      }
    }
    if (bare == std::string_view::npos) return "status 1 without a report";
    const std::size_t start = output.rfind("Exception ", bare);
    if (start == std::string_view::npos) return "status 1 without a report";
    if (std::string error = ReportError(output.substr(start), moduleName); !error.empty()) {
      return error;
    }
    lines = output.substr(0, start);
  } else if (!output.ends_with("\r\n")) {
    return "the last line is not ended with CR LF";
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == '\n' && (i == 0 || lines[i - 1] != '\r')) {
      return "LF without CR at byte " + std::to_string(i);
    }
    if (lines[i] == '\r' && (i + 1 == lines.size() || lines[i + 1] != '\n')) {
      return "CR without LF at byte " + std::to_string(i);
    }
  }
  return {};
}

// The output as the transcripts hold it: a fatal report's module name written
// quorvel (a test that runs the dialogue in-process has another name) and its
// code address, which changes with every build, written XXXXXXXX.
inline std::string InTranscriptForm(std::string output) {
  constexpr std::string_view Module = " in Modul ";
  constexpr std::string_view Before = " bei ";
  constexpr std::size_t Digits = 8;
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (std::size_t at = output.find(Module); at != std::string::npos;
       at = output.find(Module, at + 1)) {
    const std::size_t name = at + Module.size();
    const std::size_t bei = output.find(Before, name);
    if (bei == std::string::npos || output.find_first_of(" \r\n", name) < bei) continue;
    const std::size_t first = bei + Before.size();
    if (first + Digits + 2 > output.size() || output.compare(first + Digits, 2, ".\n") != 0)
      continue;
    bool hex = true;
    for (std::size_t i = first; i < first + Digits; ++i) hex = hex && isHex(output[i]);
    if (!hex) continue;
    output.replace(first, Digits, Digits, 'X');
    output.replace(name, bei - name, "quorvel");
  }
  return output;
}

}  // namespace quorvel::testing
