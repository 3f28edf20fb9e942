#include "game/stores/Dictionary.h"

#include "platform/engine/Fields.h"
#include "platform/engine/StateRegistry.h"

namespace game {

void Dictionary::ResetClassFields() { dicStatue.assign(15, 0); }

void Dictionary::RegisterClassFields(engine::StateRegistry& r) { r.Add("Dictionary.dicStatue", &dicStatue); }

void Dictionary::VisitFields(engine::FieldVisitor& v) { v.Field("DicOpen", DicOpen); }

}  // namespace game
