/*
 * Builds every store picture from recipes that eight source functions append to one list on first
 * use; the list, and where each source begins in it, then stay fixed for the run. Lookups go
 * through a map keyed by the upper-cased keyword that points into that list, so a keyword matches
 * in any case. A picture is drawn on a silver sketch of the recipe's size, its family's shared
 * part first and its own strokes over it. The same list feeds the keyword lists, the family and
 * group views, and the makers LoadBitmapStore registers.
 */
#include "ui/bitmap_store.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/base_drawing.hpp"
#include "core/bitmap_makers.hpp"
#include "ui/command_icons.hpp"
#include "ui/icon_kit.hpp"

namespace ui {

namespace {

using icons::TPictureRecipe;
using icons::TSketch;

struct TRecipeSource {
  const char* name;
  void (*add)(icons::TRecipeList&);
};

// The order here fixes the order of Recipes() and of StorePictureGroups(), and each name becomes
// the group name of its recipes.
constexpr TRecipeSource kRecipeSources[] = {
    {"toolkit", icons::AddToolkitIcons}, {"drawing", icons::AddDrawingIcons},
    {"edit", icons::AddEditIcons},       {"paths", icons::AddPathIcons},
    {"text", icons::AddTextIcons},       {"relief", icons::AddReliefIcons},
    {"projection", icons::AddProjectionIcons}, {"files", icons::AddFileIcons},
};

// Every picture of the store, in the spelling it is named with, and where
// each source's recipes begin.
struct TAllRecipes {
  icons::TRecipeList list;
  std::vector<size_t> starts;
};

const TAllRecipes& AllRecipes() {
  // starts[s] is the list size before source s adds anything, so source s owns indices starts[s]
  // up to starts[s+1], or up to the list's end for the last source.
  static const TAllRecipes all = [] {
    TAllRecipes a;
    for (const TRecipeSource& s : kRecipeSources) {
      a.starts.push_back(a.list.size());
      s.add(a.list);
    }
    return a;
  }();
  return all;
}

const std::vector<TPictureRecipe>& Recipes() { return AllRecipes().list; }

std::string UpperKey(std::string_view keyword) {
  std::string key(keyword);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return key;
}

const TPictureRecipe* FindRecipe(std::string_view keyword) {
  static const std::map<std::string, const TPictureRecipe*> byKey = [] {
    std::map<std::string, const TPictureRecipe*> m;
    // emplace keeps the first recipe for a key, so a later recipe spelled the same apart from case
    // is never found. The pointers stay valid because the list never changes after it is built.
    for (const TPictureRecipe& r : Recipes()) m.emplace(UpperKey(r.keyword), &r);
    return m;
  }();
  const auto at = byKey.find(UpperKey(keyword));
  return at == byKey.end() ? nullptr : at->second;
}

platform::Surface Draw(const TPictureRecipe& r) {
  TSketch k(r.width, r.height, kIconSilver);
  // The family part goes down first so the recipe's own drawing lies on top of it.
  if (r.family) r.family->part(k);
  r.draw(k);
  return k.Take();
}

}  // namespace

const std::vector<std::string>& HandDrawnPictureKeywords() {
  static const std::vector<std::string> keywords = [] {
    std::vector<std::string> v;
    for (const TPictureRecipe& r : Recipes()) v.emplace_back(r.keyword);
    return v;
  }();
  return keywords;
}

// The keywords of the command icon table, each once (compared without
// regard to case), in the table's order and first spelling.
const std::vector<std::string>& CommandIconKeywords() {
  static const std::vector<std::string> keywords = [] {
    auto table = std::make_unique<TCommandIconArray>();
    BuildCommandIconTable(*table);
    std::vector<std::string> v;
    std::set<std::string> seen;
    for (const TCommandIcon& icon : *table)
      if (!icon.keyword.empty() && seen.insert(UpperKey(icon.keyword)).second) v.push_back(icon.keyword);
    return v;
  }();
  return keywords;
}

TPictureSize BitmapStoreSize(std::string_view keyword) {
  if (const TPictureRecipe* r = FindRecipe(keyword)) return {r->width, r->height};
  return {0, 0};
}

platform::Surface MakeStorePicture(std::string_view keyword) {
  const TPictureRecipe* r = FindRecipe(keyword);
  return r ? Draw(*r) : platform::Surface{};
}

std::vector<TIconFamilyMembers> IconFamilies() {
  std::vector<TIconFamilyMembers> families;
  std::vector<const icons::TIconFamily*> seen;
  for (const TPictureRecipe& r : Recipes()) {
    if (!r.family) continue;
    const auto at = std::find(seen.begin(), seen.end(), r.family);
    if (at == seen.end()) {
      // The part is drawn at the size of the first recipe of its family; families are told apart
      // by the address of their record, not by name.
      TSketch k(r.width, r.height, kIconSilver);
      r.family->part(k);
      families.push_back({r.family->name, k.Take(), {}});
      seen.push_back(r.family);
    }
    // Every member, the first included, is appended to its family's entry, found again by its
    // position in seen.
    families[size_t(std::find(seen.begin(), seen.end(), r.family) - seen.begin())].members.emplace_back(r.keyword);
  }
  return families;
}

std::vector<TPictureGroup> StorePictureGroups() {
  std::vector<TPictureGroup> groups;
  const TAllRecipes& all = AllRecipes();
  for (size_t s = 0; s < all.starts.size(); ++s) {
    const size_t end = s + 1 < all.starts.size() ? all.starts[s + 1] : all.list.size();
    const size_t first = groups.size();
    for (size_t i = all.starts[s]; i < end; ++i) {
      const TPictureRecipe& r = all.list[i];
      const std::string name = r.family ? std::string(kRecipeSources[s].name) + ": " + r.family->name
                                        : kRecipeSources[s].name;
      // The search starts at first, so groups merge only within one source; a family met in two
      // sources forms one group in each.
      auto at = std::find_if(groups.begin() + long(first), groups.end(),
                             [&](const TPictureGroup& g) { return g.name == name; });
      if (at == groups.end()) at = groups.insert(groups.end(), TPictureGroup{name, {}});
      at->keywords.emplace_back(r.keyword);
    }
  }
  return groups;
}

void LoadBitmapStore() {
  // Recipes() lives for the whole run.
  for (const TPictureRecipe& r : Recipes()) core::RegisterBitmapMaker(r.keyword, [&r] { return Draw(r); });
}

}  // namespace ui
