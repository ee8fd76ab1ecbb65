/*
 * Reads the layer rows out of the README's Markdown and reports where they disagree with the
 * manifest. Parsing reduces each folder to the manifest's spelling, because the comparison pairs
 * rows and layers by folder. It goes through the rows first and then the layers, so that an entry
 * lacking on either side is found.
 */
#include "ReadmeLayerTable.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace mj {
namespace {

// The cells of a table row, trimmed, without their backquotes.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  // Dropping the leading bar avoids an empty first cell, and getline yields nothing after a
  // closing bar, so "| a | b | c |" gives three cells. The line must not be empty, or substr would
  // throw; the prefix test in Parse ensures that.
  std::istringstream in(line.substr(1));
  while (std::getline(in, cell, '|')) {
    cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
    const auto first = cell.find_first_not_of(' ');
    const auto last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? std::string()
                                               : cell.substr(first, last - first + 1));
  }
  return cells;
}

std::string Joined(const std::set<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out.empty() ? "nothing" : out;
}

// A layer's folder as the README names it.
std::string Shown(const std::string& folder) {
  return LayerDirectory(folder) + "/";
}

}  // namespace

ReadmeLayerTable ReadmeLayerTable::Parse(std::string_view text) {
  ReadmeLayerTable table;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // The heading and separator rows fail this test, as does ordinary prose.
    if (line.rfind("| `mj_", 0) != 0) continue;
    const auto cells = Cells(line);
    if (cells.size() < 3) continue;
    Row row;
    row.line = number;
    row.target = cells[0];
    row.folder = cells[1];
    // "src/app/" becomes "app", while "server/store/" keeps its prefix and becomes "server/store";
    // Shown reverses this for messages.
    if (row.folder.rfind("src/", 0) == 0) row.folder.erase(0, 4);
    if (!row.folder.empty() && row.folder.back() == '/') row.folder.pop_back();
    std::istringstream uses(cells[2]);
    for (std::string word; std::getline(uses, word, ',');) {
      const auto first = word.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      word = word.substr(first, word.find_last_not_of(' ') - first + 1);
      // A lone dash means the layer uses nothing, so the list stays empty.
      if (word != "—" && word != "-") row.uses.push_back(word);
    }
    table.rows_.push_back(std::move(row));
  }
  return table;
}

std::vector<std::string> ReadmeLayerTable::Compare(const LayerManifest& manifest) const {
  std::vector<std::string> problems;
  for (const Row& row : rows_) {
    const std::string where = "README.md:" + std::to_string(row.line) + ": ";
    const auto& layers = manifest.layers();
    const auto layer = std::find_if(layers.begin(), layers.end(),
                                    [&](const Layer& l) { return l.folder == row.folder; });
    if (layer == layers.end()) {
      problems.push_back(where + Shown(row.folder) +
                         " is in the layer table but not in cmake/MjLayerTable.cmake");
      continue;
    }
    if (layer->target != row.target) {
      problems.push_back(where + Shown(row.folder) + " is " + row.target + " here but " +
                         layer->target + " in cmake/MjLayerTable.cmake");
    }
    // As sets, the order and repetition of uses don't count: "net, engine" equals "engine, net".
    const std::set<std::string> readme(row.uses.begin(), row.uses.end());
    const std::set<std::string> declared(layer->uses.begin(), layer->uses.end());
    if (readme != declared) {
      problems.push_back(where + layer->target + " uses " + Joined(readme) + " here but " +
                         Joined(declared) + " in cmake/MjLayerTable.cmake");
    }
  }
  for (const Layer& layer : manifest.layers()) {
    // A row with the wrong target still counts as listed, so it isn't reported again here. A row
    // with a misspelled folder gives two problems, one in each loop.
    const bool listed = std::any_of(rows_.begin(), rows_.end(),
                                    [&](const Row& r) { return r.folder == layer.folder; });
    if (!listed) {
      problems.push_back("README.md: the layer table has no row for " + layer.target + " (" +
                         Shown(layer.folder) + ")");
    }
  }
  return problems;
}

}  // namespace mj
