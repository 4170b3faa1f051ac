// RuleFeatureChecks.h: the rules checker's part for the walk options of file atoms ("pattern",
// "removefolder", wildcard folders, "(folder)" names) and for an item's <detect> and <exclude>
// elements, named with their lines as the rest of the check names its problems.
#pragma once

#include <string>
#include <vector>

#include "RulesChecker.h"

namespace tinyxml2 {
class XMLElement;
}

namespace WyRuleFeatureChecks {

// The item's <detect> and <exclude> children.
void CheckItemChecks(const tinyxml2::XMLElement* item, std::vector<WyRulesChecker::Problem>* out);
// The atom's "pattern", "removefolder" and the "(folder)" names of its path; shown names the
// atom as the checker's other lines do.
void CheckAtomOptions(const tinyxml2::XMLElement* atom, const std::wstring& shown,
                      std::vector<WyRulesChecker::Problem>* out);

}  // namespace WyRuleFeatureChecks
