// What several quorvel-sky tests share: running the command line in-process,
// and the rows of the 2012 validation data.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sky/cli/command.hpp"

namespace quorvel::sky::testing {

// One run of the command line: its exit status and what it wrote.
struct SkyRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline SkyRun Sky(std::vector<std::string> args) {
  args.insert(args.begin(), "quorvel-sky");
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  SkyRun run;
  run.status = cli::RunSky(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// One case of the validation data, its fields by the header's names.
struct ValidationRow {
  std::map<std::string, std::string> field;
  const std::string& Text(const std::string& name) const { return field.at(name); }
  double Number(const std::string& name) const { return std::stod(field.at(name)); }
};

// Every case of a tab-separated file with a header row.
inline std::vector<ValidationRow> ReadValidationRows(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  std::istringstream names(line);
  for (std::string name; std::getline(names, name, '\t');) header.push_back(name);
  std::vector<ValidationRow> rows;
  while (std::getline(in, line)) {
    std::istringstream values(line);
    ValidationRow row;
    std::size_t i = 0;
    for (std::string value; std::getline(values, value, '\t') && i < header.size(); ++i) {
      row.field[header[i]] = value;
    }
    rows.push_back(row);
  }
  return rows;
}

// Whether `part` stands anywhere in `text`.
inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace quorvel::sky::testing
