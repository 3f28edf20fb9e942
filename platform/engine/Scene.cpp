#include "platform/engine/Scene.h"

#include <algorithm>
#include <typeinfo>

#include "platform/engine/Description.h"
#include "platform/engine/StateRegistry.h"

namespace engine {

namespace {
// A component's creation step: its inspected fields join the state registry first.
void CreationStep(Component& c) {
  c.Describe().Inspect(c, State());
  c.OnCreate();
}
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() { Unload(); }

SceneObject* Scene::Create(std::string name, SceneObject* parent) {
  auto o = std::make_unique<SceneObject>(this, std::move(name));
  SceneObject* raw = o.get();
  raw->live_ = true;
  objects_.push_back(std::move(o));
  Changed();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  }
  return raw;
}

std::unique_ptr<SceneObject> Scene::DeepCopy(const SceneObject& src, SceneObject* parent, bool root) {
  auto o = std::make_unique<SceneObject>(this, root ? src.name() + "(Clone)" : src.name());
  o->tag = src.tag;
  o->active_ = src.active_;
  o->localPosition = src.localPosition;
  o->localScale = src.localScale;
  o->localRotation = src.localRotation;
  o->rect = src.rect;
  if (src.anchors) o->anchors = std::make_unique<SceneObject::Anchors>(*src.anchors);
  o->parent_ = parent;
  if (parent) parent->children_.push_back(o.get());
  for (auto& c : src.components_) {
    auto copy = c->Clone();
    copy->object_ = o.get();
    o->components_.push_back(std::move(copy));
  }
  return o;
}

SceneObject* Scene::Copy(const SceneObject& tmpl) { return Copy(tmpl, tmpl.parent()); }

SceneObject* Scene::Copy(const SceneObject& tmpl, SceneObject* parent) {
  // Copy the subtree breadth-first so that children follow their parents in the list.
  std::vector<std::pair<const SceneObject*, SceneObject*>> todo{{&tmpl, parent}};
  SceneObject* root = nullptr;
  for (size_t i = 0; i < todo.size(); ++i) {
    auto [src, dstParent] = todo[i];
    auto o = DeepCopy(*src, dstParent, i == 0);
    SceneObject* raw = o.get();
    if (i == 0) root = raw;
    pending_.push_back(std::move(o));
    for (auto* ch : src->children_) todo.push_back({ch, raw});
  }
  if (started_ && root->ActiveInHierarchy()) Activate(*root);
  return root;
}

void Scene::JoinNow(SceneObject* copy) {
  if (inFrame_ || !copy) return;
  auto inCopy = [copy](const std::unique_ptr<SceneObject>& o) {
    for (const SceneObject* p = o.get(); p; p = p->parent_)
      if (p == copy) return true;
    return false;
  };
  auto joining = std::stable_partition(pending_.begin(), pending_.end(), [&](auto& o) { return !inCopy(o); });
  if (joining == pending_.end()) return;
  for (auto it = joining; it != pending_.end(); ++it) {
    (*it)->live_ = true;
    objects_.push_back(std::move(*it));
  }
  pending_.erase(joining, pending_.end());
  Changed();
}

void Scene::Destroy(SceneObject* obj) {
  if (!obj || obj->destroyed_) return;
  std::vector<SceneObject*> stack{obj};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->destroyed_ = true;
    for (auto* ch : o->children_) stack.push_back(ch);
  }
  anyDestroyed_ = true;
}

// Searches walk the live objects, then the copies made during this frame (found at once, as
// callers expect from a copy they or another component just made).
template <class Fn>
void Scene::Each(Fn&& fn) const {
  for (auto& o : objects_)
    if (!fn(*o)) return;
  for (auto& o : pending_)
    if (!fn(*o)) return;
}

SceneObject* Scene::Find(std::string_view name, bool includeInactive) const {
  SceneObject* found = nullptr;
  Each([&](SceneObject& o) {
    if (o.name() == name && (includeInactive || o.ActiveInHierarchy())) found = &o;
    return found == nullptr;
  });
  return found;
}

SceneObject* Scene::FindTemplate(std::string_view name) const {
  SceneObject* found = nullptr;
  Each([&](SceneObject& o) {
    if (!o.isTemplate || o.destroyed_ || o.name() != name) return true;
    found = &o;
    return false;
  });
  return found;
}

SceneObject* Scene::CopyTemplate(std::string_view name, SceneObject* parent) {
  SceneObject* t = FindTemplate(name);
  if (!t) return nullptr;
  return Copy(*t, parent ? parent : t->parent());
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  Each([&](SceneObject& o) {
    if (o.tag == tag && o.ActiveInHierarchy()) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  Each([&](SceneObject& o) {
    if (o.tag == tag && o.ActiveInHierarchy()) out.push_back(&o);
    return true;
  });
  return out;
}

std::vector<SceneObject*> Scene::FindAllByName(std::string_view name) const {
  std::vector<SceneObject*> out;
  Each([&](SceneObject& o) {
    if (o.name() == name && o.ActiveInHierarchy()) out.push_back(&o);
    return true;
  });
  return out;
}

Component* Scene::FindComponentByName(std::string_view typeName, bool includeInactive) const {
  for (auto& o : objects_) {
    if (!includeInactive && !o->ActiveInHierarchy()) continue;
    if (Component* c = o->GetComponentByName(typeName)) return c;
  }
  return nullptr;
}

void Scene::Start() {
  if (started_) return;
  started_ = true;
  // Roots first; Activate walks each active subtree once.
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject& o = *objects_[i];
    if (!o.parent_ && o.active_) Activate(o);
  }
}

void Scene::Activate(SceneObject& root) {
  maybeUnstarted_ = true;
  if (!started_ || unloading_) return;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->active_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (!c.created_) {
        c.created_ = true;
        CreationStep(c);
      }
      if (c.enabled_ && !c.enabledCalled_ && o->ActiveInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
      }
    }
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

void Scene::Deactivate(SceneObject& root) {
  if (!started_) return;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_) {
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
    for (auto* ch : o->children_) stack.push_back(ch);
  }
}

void Scene::ComponentAttached(SceneObject& o, Component& c) {
  Changed();
  if (!started_ || unloading_ || !o.ActiveInHierarchy()) return;
  c.created_ = true;
  CreationStep(c);
  if (c.enabled_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
}

void Scene::ComponentEnabledChanged(Component& c) {
  maybeUnstarted_ = true;
  if (!started_ || unloading_ || !c.object_->ActiveInHierarchy()) return;
  if (c.enabled_) {
    if (!c.created_) {
      c.created_ = true;
      CreationStep(c);
    }
    if (!c.enabledCalled_) {
      c.enabledCalled_ = true;
      c.OnEnable();
    }
  } else if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

void Scene::RunFirstFrames() {
  // Objects active at the start of the pass; components that are switched on mid-frame get
  // their first frame next time.
  maybeUnstarted_ = false;
  const size_t n = objects_.size();
  for (size_t i = 0; i < n && i < objects_.size(); ++i) {
    SceneObject& o = *objects_[i];
    if (!o.ActiveInHierarchy()) continue;
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      if (c.enabled_ && !c.started_) {
        c.started_ = true;
        ++liveness_;
        c.OnFirstFrame();
      }
    }
  }
}

void Scene::RebuildSteps() {
  stepsDirty_ = false;
  steps_.clear();
  runs_.clear();
  // Two objects are alike when their stepping components have the same types in the same order.
  auto alike = [](const SceneObject& a, const SceneObject& b) {
    if (a.components_.size() != b.components_.size()) return false;
    for (size_t k = 0; k < a.components_.size(); ++k) {
      const Component& x = *a.components_[k];
      const Component& y = *b.components_[k];
      if (x.frameless_ != y.frameless_ || (!x.frameless_ && typeid(x) != typeid(y))) return false;
    }
    return true;
  };
  const size_t n = objects_.size();
  for (size_t i = 0; i < n;) {
    size_t end = i + 1;
    while (end < n && alike(*objects_[i], *objects_[end])) ++end;
    const size_t width = objects_[i]->components_.size();
    for (size_t k = 0; k < width; ++k) {
      const Component& first = *objects_[i]->components_[k];
      if (first.frameless_) continue;  // alike objects: frameless in every one of the run
      runs_.push_back({steps_.size(), steps_.size() + (end - i), first.Stepper(), 0, 0});
      for (size_t j = i; j < end; ++j) {
        SceneObject& o = *objects_[j];
        steps_.push_back({o.components_[k].get(), &o});
      }
    }
    i = end;
  }
}

void Scene::RunFrame(float deltaTime) {
  inFrame_ = true;
  if (maybeUnstarted_) RunFirstFrames();
  if (stepsDirty_) RebuildSteps();
  // Components attached or objects made during the pass wait for the next frame, as do
  // components that have not had their first frame.
  // (Nothing below rebuilds the list while it is walked: changes only mark it dirty.)
  const FrameStep* const steps = steps_.data();
  for (Run& run : runs_) {
    const uint64_t at = liveness_;
    const size_t n = run.end - run.begin;
    const bool known = run.liveAt == at;
    if (known && run.live == 0) continue;  // nothing in it can step (inactive panels and the like)
    const FrameRun fr{steps + run.begin, n, known && run.live == n, &liveness_, at};
    const size_t live = run.stepper ? run.stepper(fr) : StepRun<Component>(fr, [this](Component& c, SceneObject&) {
      c.OnFrame();
      if (c.frameless_) stepsDirty_ = true;  // it had nothing to do: drop it from the list
    });
    if (liveness_ == at) {
      run.live = live;
      run.liveAt = at;
    }
  }
  // Timers: fire in order of creation; a callback may add timers (they wait for next frame).
  if (!timers_.empty()) {
    const size_t tn = timers_.size();
    std::vector<uint64_t> fire;
    for (size_t i = 0; i < tn; ++i) {
      Timer& t = timers_[i];
      t.remaining -= deltaTime;
      if (t.remaining <= 1e-9) fire.push_back(t.id);
    }
    for (uint64_t id : fire) {
      auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == id; });
      if (it == timers_.end()) continue;  // cancelled by an earlier callback
      auto fn = std::move(it->fn);
      Component* owner = it->owner;
      timers_.erase(it);
      if (owner && owner->object_ && owner->object_->destroyed_) continue;
      if (fn) fn();
    }
  }
  RemoveDestroyed();
  if (!pending_.empty()) Changed();
  for (auto& p : pending_) {
    p->live_ = true;
    objects_.push_back(std::move(p));
  }
  pending_.clear();
  inFrame_ = false;
}

// OnDisable/OnDestroy for every component of the object. The callbacks may copy, destroy or
// add components, so the walk goes by index and never holds an iterator into a list.
void Scene::TearDown(SceneObject& o) {
  for (size_t k = 0; k < o.components_.size(); ++k) {
    Component* c = o.components_[k].get();
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
    if (c->created_ && !c->destroyCalled_) {
      c->destroyCalled_ = true;
      c->OnDestroy();
    }
    State().RemoveOwner(c);
  }
}

void Scene::RemoveDestroyed() {
  if (!anyDestroyed_) return;  // the common frame: nothing to walk
  Changed();
  // Teardown callbacks may destroy more objects (handled in a further pass) and make copies
  // (queued, they join the scene below like any copy of this frame).
  while (anyDestroyed_) {
    anyDestroyed_ = false;
    std::vector<SceneObject*> doomed;
    for (auto* list : {&objects_, &pending_}) {
      for (auto& o : *list) {
        // A copy placed under a parent that is going away goes with it.
        if (!o->destroyed_ && o->parent_ && o->parent_->destroyed_) o->destroyed_ = true;
        if (o->destroyed_ && !o->tornDown_) {
          o->tornDown_ = true;
          doomed.push_back(o.get());
        }
      }
    }
    for (SceneObject* o : doomed) {
      TearDown(*o);
      if (primaryButton == o) primaryButton = nullptr;
    }
  }
  // Drop timers whose owner goes away.
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [](const Timer& t) { return t.owner && t.owner->object_ && t.owner->object_->destroyed_; }),
                timers_.end());
  auto detach = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
    for (auto& o : list) {
      if (!o->destroyed_ || !o->parent_ || o->parent_->destroyed_) continue;
      auto& sib = o->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), o.get()), sib.end());
    }
  };
  detach(objects_);
  detach(pending_);
  auto erase = [](std::vector<std::unique_ptr<SceneObject>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; }),
               list.end());
  };
  erase(objects_);
  erase(pending_);
}

uint64_t Scene::After(Component* owner, double seconds, std::function<void()> fn) {
  uint64_t id = nextTimer_++;
  timers_.push_back({id, owner, seconds, std::move(fn)});
  return id;
}

void Scene::Cancel(uint64_t timerId) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == timerId; }),
                timers_.end());
}

void Scene::ForEachActive(const std::function<void(Component&)>& fn) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject& o = *objects_[i];
    if (!o.ActiveInHierarchy()) continue;
    for (size_t k = 0; k < o.components_.size(); ++k)
      if (o.components_[k]->enabled_) fn(*o.components_[k]);
  }
}

void Scene::BroadcastAppPause(bool paused) {
  ForEachActive([paused](Component& c) { c.OnAppPause(paused); });
}

void Scene::BroadcastAppQuit() {
  ForEachActive([](Component& c) { c.OnAppQuit(); });
}

void Scene::Unload() {
  if (unloading_) return;
  unloading_ = true;
  // By index over the objects there were when unloading began: copies that teardown
  // callbacks make now are never started and go with the scene.
  for (auto* list : {&objects_, &pending_}) {
    const size_t n = list->size();
    for (size_t i = 0; i < n; ++i) TearDown(*(*list)[i]);
  }
  timers_.clear();
  primaryButton = nullptr;
  pending_.clear();
  objects_.clear();
  steps_.clear();
  runs_.clear();
  Changed();
}

}  // namespace engine
