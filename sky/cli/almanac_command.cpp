// quorvel-sky almanac: the six answers quorvel asks for first, at one
// instant or at many.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sky/cli/format.hpp"
#include "sky/cli/json.hpp"
#include "sky/cli/log_read.hpp"
#include "sky/cli/subcommand.hpp"
#include "sky/text/instant_text.hpp"

namespace quorvel::sky::cli {

namespace {

struct AlmanacOptions {
  std::string date;
  bool julian = false;  // DATE is in the Julian calendar
  std::vector<std::string> times;
  std::string instants;  // a file of instants, "-" for standard input
  bool venus = false;    // Venus's right ascension and declination too
  bool answers = false;
  bool json = false;
  bool csv = false;
  ConventionOptions conventions;
};

// The instants of an --instants list (a file, or "-" for standard input),
// read whole; a line that is no instant ends the run with its number, as a
// bad line of a log does.
std::vector<TypedInstant> ReadInstants(const std::string& name) {
  std::ifstream file;
  const std::string text = ReadWholeText(LogStream(name, file), name);
  InstantList list = ReadInstantList(text);
  if (list.problemLine != 0) {
    throw Stop{NoAnswer, name + ":" + std::to_string(list.problemLine) + ": '" + list.problemText +
                             "' is not an instant (YYYY-MM-DD hh:mm[:ss])"};
  }
  return std::move(list.instants);
}

// The instants asked for: DATE with each TIME (0 h without one), then the list's.
std::vector<TypedInstant> TypedInstants(const AlmanacOptions& o) {
  std::vector<TypedInstant> typed;
  if (!o.date.empty()) {
    const CalendarDate date = DateArgument("DATE", o.date, o.julian);
    if (o.times.empty()) typed.push_back({date, 0});
    for (const std::string& text : o.times) typed.push_back({date, TimeArgument("TIME", text)});
  } else if (o.instants.empty()) {
    throw Stop{UsageError, "DATE is required (or --instants FILE)"};
  }
  if (!o.instants.empty()) {
    const std::vector<TypedInstant> listed = ReadInstants(o.instants);
    typed.insert(typed.end(), listed.begin(), listed.end());
  }
  if (typed.empty()) throw Stop{NoAnswer, "--instants " + o.instants + ": no instant in it"};
  return typed;
}

std::string Answer(const AlmanacOptions& o) {
  const Conventions conventions = ConventionsOf(o.conventions);
  const std::vector<TypedInstant> typed = TypedInstants(o);
  std::vector<Instant> instants;
  instants.reserve(typed.size());
  for (const TypedInstant& t : typed) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d", t.date.year, t.date.month, t.date.day);
    instants.push_back(InstantArgument(name, t.date, t.seconds, conventions.deltaT));
  }
  const std::vector<Almanac> almanacs = AlmanacBatch(instants, conventions.theory);
  const bool one = instants.size() == 1 && o.instants.empty();
  if (o.answers) {
    if (!one) throw Stop{UsageError, "--answers: for one instant only"};
    return AlmanacAnswers(almanacs.front());
  }
  if (o.json) {
    return JsonText(one ? AlmanacJson(almanacs.front(), instants.front(), conventions)
                        : AlmanacListJson(almanacs, instants, conventions),
                    2) +
           "\n";
  }
  if (o.csv) return AlmanacCsv(almanacs, instants, conventions, o.venus);
  if (one && !o.venus) return AlmanacTable(almanacs.front(), instants.front(), conventions);
  return AlmanacRows(almanacs, instants, conventions, o.venus);
}

}  // namespace

Runner BuildAlmanac(CLI::App& command) {
  auto o = std::make_shared<AlmanacOptions>();
  command.add_option("DATE", o->date, "UT date, YYYY-MM-DD")->check(DateValidator());
  command
      .add_option("TIME", o->times,
                  "UT, hh:mm or hh:mm:ss (default 00:00); several give one row each")
      ->check(TimeValidator());
  command.add_option("--instants", o->instants,
                     "FILE: more instants, one a line, YYYY-MM-DD hh:mm[:ss]; - reads standard "
                     "input");
  command.add_flag("--venus", o->venus, "add Venus's geocentric right ascension and declination");
  CLI::Option* answers =
      command.add_flag("--answers", o->answers, "the six values as lines for quorvel's prompts");
  CLI::Option* json =
      command.add_flag("--json", o->json, "JSON: one object, or a list for many instants")
          ->excludes(answers);
  command.add_flag("--csv", o->csv, "CSV, one row per instant")->excludes(answers)->excludes(json);
  AddJulianOption(command, o->julian);
  AddConventionOptions(command, o->conventions);
  return TextRunner(o, Answer);
}

}  // namespace quorvel::sky::cli
