#include "platform/engine/Description.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/StateRegistry.h"

namespace engine {

namespace {

std::vector<const Description*>& Descriptions() {
  static std::vector<const Description*> all;
  return all;
}

// A mistake in a description itself: found at start-up, before anything runs.
[[noreturn]] void Misdescribed(const std::string& what) {
  std::fprintf(stderr, "component description: %s\n", what.c_str());
  std::abort();
}

SavedType TypeOf(FieldPtr field, const std::string& name) {
  if (std::holds_alternative<int*>(field)) return SavedType::Int;
  if (std::holds_alternative<float*>(field)) return SavedType::Float;
  if (std::holds_alternative<std::string*>(field)) return SavedType::Text;
  if (std::holds_alternative<std::vector<int>*>(field)) return SavedType::IntList;
  Misdescribed(name + ": only int, float, text and int-list fields can be saved");
}

// Names that must differ: fields (the registry's "Type.name"), saved keys, handlers.
int Group(DescriptionRow::Kind k) {
  switch (k) {
    case DescriptionRow::Kind::Field:
    case DescriptionRow::Kind::ClassField: return 0;
    case DescriptionRow::Kind::Pref: return 1;
    case DescriptionRow::Kind::Handler: return 2;
  }
  return 3;
}

}  // namespace

bool SavedKey::Valid(const std::vector<int>& list) const {
  if (!ValidLength(list.size())) return false;
  for (size_t i = 0; i < list.size(); ++i)
    if (!EntryRange(i).Contains(list[i])) return false;
  return true;
}

DescriptionRow DescriptionRow::MakeField(std::string name, Visit visit, Address address, bool fromFile,
                                         bool inspected) {
  DescriptionRow r;
  r.kind_ = Kind::Field;
  r.name_ = std::move(name);
  r.visit_ = std::move(visit);
  r.address_ = std::move(address);
  r.fromFile_ = fromFile;
  r.inspected_ = inspected;
  return r;
}

DescriptionRow DescriptionRow::MakeClassField(std::string name, FieldPtr field) {
  DescriptionRow r;
  r.kind_ = Kind::ClassField;
  r.name_ = std::move(name);
  r.classField_ = field;
  std::visit([&](auto* p) { r.newGame_ = *p; }, field);
  return r;
}

DescriptionRow DescriptionRow::MakePref(std::string key, SavedType type, FieldValue newGame) {
  DescriptionRow r;
  r.kind_ = Kind::Pref;
  r.name_ = key;
  r.newGame_ = newGame;
  r.saved_ = SavedKey{};
  r.saved_->key = std::move(key);
  r.saved_->type = type;
  r.saved_->newGame = std::move(newGame);
  return r;
}

DescriptionRow DescriptionRow::MakeHandler(std::string name, Handler handler) {
  DescriptionRow r;
  r.kind_ = Kind::Handler;
  r.name_ = std::move(name);
  r.handler_ = std::move(handler);
  return r;
}

SavedKey& DescriptionRow::Key(const char* what) {
  if (!saved_) Misdescribed(name_ + ": " + what + " needs a saved key");
  return *saved_;
}

DescriptionRow&& DescriptionRow::Inspected() && {
  if (kind_ != Kind::Field || !address_) Misdescribed(name_ + ": the state registry cannot show this field");
  inspected_ = true;
  return std::move(*this);
}

DescriptionRow&& DescriptionRow::Saved(std::string key) && {
  if (kind_ != Kind::ClassField) Misdescribed(name_ + ": only class-level fields are saved");
  saved_ = SavedKey{};
  saved_->key = std::move(key);
  saved_->type = TypeOf(classField_, name_);
  saved_->newGame = newGame_;
  return std::move(*this);
}

DescriptionRow&& DescriptionRow::Range(double min, double max) && {
  SavedKey& k = Key("a range");
  k.range = Bounds{min, max};
  return std::move(*this);
}

DescriptionRow&& DescriptionRow::Whole() && {
  SavedKey& k = Key("whole values");
  k.range.whole = true;
  return std::move(*this);
}

DescriptionRow&& DescriptionRow::Length(size_t min, size_t max) && {
  SavedKey& k = Key("a length");
  if (k.type != SavedType::IntList) Misdescribed(name_ + ": only a list has a length");
  k.minLength = min;
  k.maxLength = max;
  return std::move(*this);
}

DescriptionRow&& DescriptionRow::EntryRange(Bounds (*range)(size_t)) && {
  SavedKey& k = Key("entry bounds");
  if (k.type != SavedType::IntList) Misdescribed(name_ + ": only a list has entries");
  k.entryRange = range;
  return std::move(*this);
}

DescriptionRow&& DescriptionRow::KeptByNewGame() && {
  Key("kept by a new game").keptByNewGame = true;
  return std::move(*this);
}

Description::Description(std::string_view typeName, std::initializer_list<DescriptionRow> rows)
    : typeName_(typeName), rows_(rows) {
  std::vector<std::pair<std::string, Handler>> handlers;
  for (size_t i = 0; i < rows_.size(); ++i) {
    DescriptionRow& r = rows_[i];
    r.owner_ = &typeName_;
    for (size_t j = 0; j < i; ++j)
      if ((rows_[j].name_ == r.name_ && Group(rows_[j].kind_) == Group(r.kind_)) ||
          (r.saved_ && rows_[j].saved_ && rows_[j].saved_->key == r.saved_->key))
        Misdescribed(typeName_ + "." + r.name_ + " is listed twice");
    if (r.saved_ && FindSaved(r.saved_->key))
      Misdescribed(typeName_ + "." + r.name_ + ": the key " + r.saved_->key + " is described twice");
    if (r.kind_ == DescriptionRow::Kind::Handler) handlers.emplace_back(r.name_, r.handler_);
    if (r.inspected_) inspects_ = true;
  }
  handlers_ = HandlerTable(std::move(handlers));
  Descriptions().push_back(this);
}

Description::~Description() {
  auto& all = Descriptions();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Description::VisitFields(Component& c, FieldVisitor& v) const {
  for (const DescriptionRow& r : rows_)
    if (r.fromFile_) r.visit_(c, v, r.name_);
}

void Description::Inspect(Component& c, StateRegistry& reg) const {
  if (!inspects_) return;
  for (const DescriptionRow& r : rows_)
    if (r.inspected_) reg.Add(typeName_ + "." + r.name_, r.address_(c), &c);
}

void Description::ResetClassFields() const {
  for (const DescriptionRow& r : rows_)
    if (r.kind_ == DescriptionRow::Kind::ClassField)
      std::visit([&](auto* p) { *p = std::get<std::remove_pointer_t<decltype(p)>>(r.newGame_); }, r.classField_);
}

void Description::RegisterClassFields(StateRegistry& reg) const {
  for (const DescriptionRow& r : rows_)
    if (r.kind_ == DescriptionRow::Kind::ClassField) reg.Add(typeName_ + "." + r.name_, r.classField_);
}

const std::vector<const Description*>& Description::All() { return Descriptions(); }

void Description::ResetAll() {
  for (const Description* d : Descriptions()) d->ResetClassFields();
}

void Description::RegisterAll(StateRegistry& r) {
  for (const Description* d : Descriptions()) d->RegisterClassFields(r);
}

std::vector<const DescriptionRow*> Description::SavedRows() {
  std::vector<const DescriptionRow*> out;
  for (const Description* d : Descriptions())
    for (const DescriptionRow& r : d->rows_)
      if (r.saved_) out.push_back(&r);
  return out;
}

const SavedKey* Description::FindSaved(std::string_view key) {
  for (const Description* d : Descriptions())
    for (const DescriptionRow& r : d->rows_)
      if (r.saved_ && r.saved_->key == key) return &*r.saved_;
  return nullptr;
}

const DescriptionRow& Description::ClassFieldRow(FieldPtr field) {
  for (const Description* d : Descriptions())
    for (const DescriptionRow& r : d->rows_)
      if (r.kind_ == DescriptionRow::Kind::ClassField && r.classField_ == field) return r;
  Misdescribed("a class-level field that no description lists");
}

const SavedKey& Description::SavedOf(FieldPtr field) {
  const DescriptionRow& r = ClassFieldRow(field);
  if (!r.saved_) Misdescribed(r.owner() + "." + r.name() + " is not saved");
  return *r.saved_;
}

}  // namespace engine
