#include "platform/engine/Component.h"

#include "platform/core/Log.h"
#include "platform/engine/Description.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace engine {

Scene& Component::scene() const { return object_->scene(); }

const HandlerTable* Component::Handlers() const { return &Describe().handlers(); }

void Component::VisitFields(FieldVisitor& v) { Describe().VisitFields(*this, v); }

bool Component::ActiveAndEnabled() const {
  return object_ && enabled_ && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_) {
    ++object_->scene().liveness_;
    object_->scene().ComponentEnabledChanged(*this);
  }
}

bool HandlerRef::Invoke() const {
  if (!target) {
    Log::Error("button handler " + component + "." + handler + " has no target object");
    return false;
  }
  Component* c = target->GetComponentByName(component);
  if (!c) {
    Log::Error("object '" + target->name() + "' has no component " + component);
    return false;
  }
  const Handler* h = c->Handlers()->Find(handler);
  if (!h) {
    Log::Error("component " + component + " has no handler " + handler);
    return false;
  }
  (*h)(*c, arg);
  return true;
}

}  // namespace engine
