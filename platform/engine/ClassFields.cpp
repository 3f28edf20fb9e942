#include "platform/engine/ClassFields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/StateRegistry.h"

namespace engine {

namespace {
std::vector<const ClassFields*>& Lists() {
  static std::vector<const ClassFields*> lists;
  return lists;
}
}  // namespace

ClassFields::ClassFields(std::string owner, std::vector<Field> fields)
    : owner_(std::move(owner)), fields_(std::move(fields)) {
  for (Field& f : fields_) std::visit([&](auto* p) { f.newGame = *p; }, f.field);
  Lists().push_back(this);
}

ClassFields::~ClassFields() {
  auto& lists = Lists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

void ClassFields::Reset() const {
  for (const Field& f : fields_)
    std::visit([&](auto* p) { *p = std::get<std::remove_pointer_t<decltype(p)>>(f.newGame); }, f.field);
}

void ClassFields::Register(StateRegistry& r) const {
  for (const Field& f : fields_) r.Add(owner_ + "." + f.name, f.field);
}

const ClassFields::Field& ClassFields::Find(FieldPtr field) {
  for (const ClassFields* list : Lists())
    for (const Field& f : list->fields_)
      if (f.field == field) return f;
  std::fprintf(stderr, "class field not listed in any ClassFields\n");
  std::abort();
}

void ClassFields::ResetAll() {
  for (const ClassFields* list : Lists()) list->Reset();
}

void ClassFields::RegisterAll(StateRegistry& r) {
  for (const ClassFields* list : Lists()) list->Register(r);
}

const std::vector<const ClassFields*>& ClassFields::All() { return Lists(); }

}  // namespace engine
