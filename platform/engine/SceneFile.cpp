#include "platform/engine/SceneFile.h"

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Scene.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

std::string& PrefabDirOverride() {
  static std::string dir;
  return dir;
}

// Parsed prefab files by path (pure data: safe to keep for the whole run).
std::map<std::string, std::shared_ptr<const Json>, std::less<>>& PrefabCache() {
  static std::map<std::string, std::shared_ptr<const Json>, std::less<>> cache;
  return cache;
}

std::map<std::string, Color, std::less<>>& NamedColors() {
  static std::map<std::string, Color, std::less<>> colors;
  return colors;
}

std::string Describe(const Json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 40) + "..." : s;
}

// The reference fields of one component, kept from the first pass (values) for the second
// (references), which runs once every object exists. Each path is bound to its object first:
// paths inside a prefab ("./") as soon as that prefab's tree is complete, before the including
// file renames anything in it; paths from the scene's root once the whole scene is built.
struct RefJob {
  Json value;
  std::vector<std::string> paths;  // the paths in value, in order (call targets for calls)
  std::vector<SceneObject*> bound;  // their objects, once bound
  SceneObject* base = nullptr;  // what "./" paths start from (a prefab's instance root)
  std::string where;            // "file: node path: Type.field" for messages
};
using RefJobs = std::map<std::string, RefJob, std::less<>>;

// Finds "a/b/c" among the children of `from` (or the scene's roots when null). Every segment
// must name exactly one object.
SceneObject* Walk(const Scene& scene, SceneObject* from, std::string_view path, std::string& why) {
  SceneObject* cur = from;
  bool first = true;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    SceneObject* found = nullptr;
    int count = 0;
    if (first && !from) {
      for (auto& o : scene.objects())
        if (!o->parent() && o->name() == seg && !o->destroyed()) found = o.get(), ++count;
    } else {
      for (auto* ch : cur->children())
        if (ch->name() == seg && !ch->destroyed()) found = ch, ++count;
    }
    if (count == 0) {
      why = "no object '" + std::string(path) + "'";
      return nullptr;
    }
    if (count > 1) {
      why = "path '" + std::string(path) + "' names " + std::to_string(count) + " objects";
      return nullptr;
    }
    cur = found;
    first = false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return cur;
}

// Pass 1: applies the values of a component's fields from a JSON object and keeps the
// references for pass 2. Every key must be a field of the component.
class ValueReader : public FieldVisitor {
 public:
  ValueReader(const Json& fields, std::string where, RefJobs& jobs, SceneObject* base)
      : fields_(fields), where_(std::move(where)), jobs_(jobs), base_(base) {}

  void Field(std::string_view n, bool& v) override {
    if (auto* j = Take(n)) v = Expect(n, *j, j->is_boolean(), "true or false").get<bool>();
  }
  void Field(std::string_view n, int& v) override {
    if (auto* j = Take(n)) v = Expect(n, *j, j->is_number_integer(), "an integer").get<int>();
  }
  void Field(std::string_view n, float& v) override {
    if (auto* j = Take(n)) v = Expect(n, *j, j->is_number(), "a number").get<float>();
  }
  void Field(std::string_view n, std::string& v) override {
    if (auto* j = Take(n)) v = Expect(n, *j, j->is_string(), "a text").get<std::string>();
  }
  void Field(std::string_view n, Vec2& v) override {
    if (auto* j = Take(n)) {
      auto f = Numbers(n, *j, 2, 2);
      v = {f[0], f[1]};
    }
  }
  void Field(std::string_view n, Vec3& v) override {
    if (auto* j = Take(n)) {
      auto f = Numbers(n, *j, 3, 3);
      v = {f[0], f[1], f[2]};
    }
  }
  void Field(std::string_view n, Color& v) override {
    if (auto* j = Take(n)) {
      if (j->is_string()) {
        auto it = NamedColors().find(j->get<std::string>());
        if (it == NamedColors().end()) Fail(n, "no colour named " + Describe(*j));
        v = it->second;
        return;
      }
      auto f = Numbers(n, *j, 3, 4);
      v = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
    }
  }
  void Field(std::string_view n, Rect& v) override {
    if (auto* j = Take(n)) {
      auto f = Numbers(n, *j, 4, 4);
      v = {f[0], f[1], f[2], f[3]};
    }
  }
  void Field(std::string_view n, std::vector<std::string>& v) override {
    if (auto* j = Take(n)) {
      Expect(n, *j, j->is_array(), "a list of texts");
      v.clear();
      for (auto& e : *j) v.push_back(Expect(n, e, e.is_string(), "a list of texts").get<std::string>());
    }
  }
  void Field(std::string_view n, std::vector<int>& v) override {
    if (auto* j = Take(n)) {
      Expect(n, *j, j->is_array(), "a list of integers");
      v.clear();
      for (auto& e : *j) v.push_back(Expect(n, e, e.is_number_integer(), "a list of integers").get<int>());
    }
  }
  void Field(std::string_view n, std::vector<float>& v) override {
    if (auto* j = Take(n)) v = Numbers(n, *j, 0, SIZE_MAX);
  }
  // Only the names the file gives are its to answer for.
  void Asset(std::string_view n, std::string& v, AssetKind kind) override {
    if (!fields_.contains(std::string(n))) return;
    Field(n, v);
    CheckAsset(n, v, kind);
  }
  void Asset(std::string_view n, std::vector<std::string>& v, AssetKind kind) override {
    if (!fields_.contains(std::string(n))) return;
    Field(n, v);
    for (const std::string& name : v) CheckAsset(n, name, kind);
  }
  void Enum(std::string_view n, int& v, const std::vector<std::string_view>& names) override {
    auto* j = Take(n);
    if (!j) return;
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
      if (j->is_string() && j->get<std::string>() == names[i]) {
        v = static_cast<int>(i);
        return;
      }
      list += (i ? ", " : "") + std::string(names[i]);
    }
    Fail(n, "expected one of " + list + ", got " + Describe(*j));
  }
  void Field(std::string_view n, std::vector<HandlerRef>& v) override {
    auto* j = Take(n);
    if (!j) return;
    Expect(n, *j, j->is_array(), "a list of calls {target, component, handler, arg}");
    v.clear();
    for (auto& e : *j) {
      Expect(n, e, e.is_object(), "a call {target, component, handler, arg}");
      HandlerRef h;
      for (auto& [k, x] : e.items()) {
        if (k == "target") Expect(n, x, x.is_string(), "a path for target");
        else if (k == "component") h.component = Expect(n, x, x.is_string(), "a component type").get<std::string>();
        else if (k == "handler") h.handler = Expect(n, x, x.is_string(), "a handler name").get<std::string>();
        else if (k == "arg") h.arg = Expect(n, x, x.is_number_integer(), "an integer arg").get<int>();
        else Fail(n, "unknown key '" + k + "' in a call");
      }
      if (!e.contains("target") || h.component.empty() || h.handler.empty())
        Fail(n, "a call needs target, component and handler");
      v.push_back(h);
    }
    Keep(n, *j);
  }
  void Ref(std::string_view n, SceneObject*& /*v*/) override { KeepRef(n, false); }
  void Ref(std::string_view n, std::vector<SceneObject*>& /*v*/) override { KeepRef(n, true); }
  void ComponentRef(std::string_view n, void*, std::string_view, Resolver) override { KeepRef(n, false); }
  void ComponentRefList(std::string_view n, void*, std::string_view, bool (*)(SceneObject&, void*)) override {
    KeepRef(n, true);
  }

  // Keys the component did not ask for.
  void CheckAllUsed() const {
    for (auto& [k, v] : fields_.items()) {
      if (k == "type" || used_.count(k)) continue;
      throw SceneFileError(where_ + "." + k + ": unknown field");
    }
  }

 private:
  const Json* Take(std::string_view n) {
    auto it = fields_.find(std::string(n));
    if (it == fields_.end()) return nullptr;
    used_.insert(std::string(n));
    return &*it;
  }
  [[noreturn]] void Fail(std::string_view n, const std::string& why) const {
    throw SceneFileError(where_ + "." + std::string(n) + ": " + why);
  }
  void CheckAsset(std::string_view n, const std::string& name, AssetKind kind) const {
    if (std::string why; !AssetExists(kind, name, why)) Fail(n, why);
  }
  const Json& Expect(std::string_view n, const Json& j, bool ok, const char* what) const {
    if (!ok) Fail(n, std::string("expected ") + what + ", got " + Describe(j));
    return j;
  }
  std::vector<float> Numbers(std::string_view n, const Json& j, size_t min, size_t max) const {
    std::string what = min == max ? "a list of " + std::to_string(min) + " numbers"
                                  : max == SIZE_MAX ? std::string("a list of numbers")
                                                    : "a list of " + std::to_string(min) + " to " + std::to_string(max) + " numbers";
    if (!j.is_array() || j.size() < min || j.size() > max) Fail(n, "expected " + what + ", got " + Describe(j));
    std::vector<float> out;
    for (auto& e : j) {
      if (!e.is_number()) Fail(n, "expected " + what + ", got " + Describe(j));
      out.push_back(e.get<float>());
    }
    return out;
  }
  void KeepRef(std::string_view n, bool list) {
    auto* j = Take(n);
    if (!j) return;
    if (list) {
      Expect(n, *j, j->is_array(), "a list of paths");
      for (auto& e : *j) Expect(n, e, e.is_string(), "a list of paths");
    } else {
      Expect(n, *j, j->is_string() || j->is_null(), "a path or null");
    }
    Keep(n, *j);
  }
  void Keep(std::string_view n, const Json& j) {
    RefJob job{j, {}, {}, base_, where_ + "." + std::string(n)};
    if (j.is_string()) job.paths.push_back(j.get<std::string>());
    if (j.is_array())
      for (auto& e : j) job.paths.push_back(e.is_object() ? e["target"].get<std::string>() : e.get<std::string>());
    job.bound.assign(job.paths.size(), nullptr);
    jobs_[std::string(n)] = std::move(job);
  }

  const Json& fields_;
  std::string where_;
  RefJobs& jobs_;
  SceneObject* base_;
  std::set<std::string, std::less<>> used_;
};

bool IsRelative(const std::string& path) { return path == "." || path.rfind("./", 0) == 0; }

// Binds the paths of a job: the relative ones only, or all that are still unbound.
void Bind(const Scene& scene, RefJob& job, bool relativeOnly) {
  for (size_t i = 0; i < job.paths.size(); ++i) {
    if (job.bound[i]) continue;
    const std::string& path = job.paths[i];
    const bool relative = IsRelative(path);
    if (relativeOnly && (!relative || !job.base)) continue;
    std::string why;
    SceneObject* o = nullptr;
    if (relative) {
      if (!job.base) throw SceneFileError(job.where + ": '" + path + "' is relative, outside a prefab");
      o = path == "." ? job.base : Walk(scene, job.base, std::string_view(path).substr(2), why);
    } else {
      o = Walk(scene, nullptr, path, why);
    }
    if (!o) throw SceneFileError(job.where + ": " + why);
    job.bound[i] = o;
  }
}

// Pass 2: stores the bound objects of pass 1's references into the component. `copies`
// translates objects of a prefab to those of its run-time copy.
class RefResolver : public FieldVisitor {
 public:
  RefResolver(const RefJobs& jobs, const std::map<SceneObject*, SceneObject*>* copies) : jobs_(jobs), map_(copies) {}

  void Field(std::string_view, bool&) override {}
  void Field(std::string_view, int&) override {}
  void Field(std::string_view, float&) override {}
  void Field(std::string_view, std::string&) override {}
  void Field(std::string_view, Vec2&) override {}
  void Field(std::string_view, Vec3&) override {}
  void Field(std::string_view, Color&) override {}
  void Field(std::string_view, Rect&) override {}
  void Field(std::string_view, std::vector<std::string>&) override {}
  void Field(std::string_view, std::vector<int>&) override {}
  void Field(std::string_view, std::vector<float>&) override {}
  void Enum(std::string_view, int&, const std::vector<std::string_view>&) override {}

  void Field(std::string_view n, std::vector<HandlerRef>& v) override {
    const RefJob* job = Find(n);
    if (!job) return;
    for (size_t i = 0; i < v.size() && i < job->paths.size(); ++i) {
      HandlerRef& h = v[i];
      h.target = Obj(*job, i);
      Component* c = h.target->GetComponentByName(h.component);
      if (!c) throw SceneFileError(job->where + ": '" + h.target->Path() + "' has no component " + h.component);
      const HandlerTable* t = c->Handlers();
      if (!t || !t->Find(h.handler))
        throw SceneFileError(job->where + ": component " + h.component + " has no handler " + h.handler);
    }
  }
  void Ref(std::string_view n, SceneObject*& v) override {
    if (const RefJob* job = Find(n)) v = job->paths.empty() ? nullptr : Obj(*job, 0);
  }
  void Ref(std::string_view n, std::vector<SceneObject*>& v) override {
    const RefJob* job = Find(n);
    if (!job) return;
    v.clear();
    for (size_t i = 0; i < job->paths.size(); ++i) v.push_back(Obj(*job, i));
  }
  void ComponentRef(std::string_view n, void* slot, std::string_view type, Resolver resolve) override {
    const RefJob* job = Find(n);
    if (!job) return;
    if (job->paths.empty()) {
      *static_cast<void**>(slot) = nullptr;
      return;
    }
    SceneObject* o = Obj(*job, 0);
    if (!resolve(*o, slot)) throw SceneFileError(job->where + ": '" + o->Path() + "' has no component " + std::string(type));
  }
  void ComponentRefList(std::string_view n, void* slot, std::string_view type,
                        bool (*append)(SceneObject&, void*)) override {
    const RefJob* job = Find(n);
    if (!job) return;
    for (size_t i = 0; i < job->paths.size(); ++i) {
      SceneObject* o = Obj(*job, i);
      if (!append(*o, slot))
        throw SceneFileError(job->where + ": '" + o->Path() + "' has no component " + std::string(type) +
                             " (or the list is longer than the field holds)");
    }
  }

 private:
  const RefJob* Find(std::string_view n) const {
    auto it = jobs_.find(n);
    return it == jobs_.end() ? nullptr : &it->second;
  }
  SceneObject* Obj(const RefJob& job, size_t i) const {
    SceneObject* o = job.bound[i];
    if (map_) {
      auto it = map_->find(o);
      if (it != map_->end()) o = it->second;
    }
    return o;
  }
  const RefJobs& jobs_;
  const std::map<SceneObject*, SceneObject*>* map_;
};

// Builds nodes into a scene: pass 1 creates objects and components and applies values; Finish
// applies anchors and resolves references.
class Builder {
 public:
  Builder(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

  void BuildScene(const Json& root) {
    if (!root.is_object()) throw SceneFileError(file_ + ": expected a JSON object");
    for (auto& [k, v] : root.items()) {
      if (k == "objects") {
        if (!v.is_array()) throw SceneFileError(file_ + ": objects: expected a list of nodes");
        for (auto& n : v) BuildNode(n, nullptr, nullptr, file_);
      } else if (k == "primaryButton") {
        if (!v.is_string()) throw SceneFileError(file_ + ": primaryButton: expected a path");
        primaryPath_ = v.get<std::string>();
      } else if (k != "name") {
        throw SceneFileError(file_ + ": unknown key '" + k + "'");
      }
    }
  }

  // Builds a node and its subtree under parent. `base` is the root of the prefab being built
  // (for "./" paths); `file` the file the node comes from.
  SceneObject* BuildNode(const Json& n, SceneObject* parent, SceneObject* base, const std::string& file) {
    const std::string parentPath = parent ? parent->Path() + "/" : "";
    if (!n.is_object()) throw SceneFileError(file + ": " + parentPath + "?: expected a node object");
    std::string name = n.contains("name") && n["name"].is_string() ? n["name"].get<std::string>() : "";
    const std::string path = parentPath + name;

    SceneObject* o = nullptr;
    if (n.contains("include")) {
      const Json& inc = n["include"];
      if (!inc.is_string()) throw SceneFileError(file + ": " + path + ": include: expected a prefab name");
      o = Include(inc.get<std::string>(), parent, file + ": " + path);
      if (!name.empty()) o->SetName(name);
    } else {
      if (name.empty()) throw SceneFileError(file + ": " + path + "?: a node needs a name");
      o = scene_.Create(name, parent);
      built_.push_back(o);
    }
    // Keys written on an include node (and its overrides) belong to the including file: their
    // "./" paths start at that file's base, like everything else written there.
    ApplyObject(*o, n, file, base, /*isInclude=*/n.contains("include"));
    return o;
  }

  void Finish() {
    for (SceneObject* o : built_) {
      const SceneObject* p = o->parent();
      o->ApplyAnchors(p ? p->rect.w : kCanvasWidth, p ? p->rect.h : kCanvasHeight);
    }
    for (auto& [c, jobs] : jobs_)
      for (auto& [n, job] : jobs) Bind(scene_, job, false);
    for (auto& [c, jobs] : jobs_) {
      RefResolver r(jobs, nullptr);
      c->VisitFields(r);
    }
    if (!primaryPath_.empty()) {
      std::string why;
      scene_.primaryButton = Walk(scene_, nullptr, primaryPath_, why);
      if (!scene_.primaryButton) throw SceneFileError(file_ + ": primaryButton: " + why);
    }
  }

  // The references of built components, for a copy made at run time.
  // Components in the order they were built, with their references.
  std::vector<std::pair<Component*, RefJobs>>& jobs() { return jobs_; }
  RefJobs* JobsOf(Component* c) {
    auto it = jobIndex_.find(c);
    return it == jobIndex_.end() ? nullptr : &jobs_[it->second].second;
  }
  const std::vector<SceneObject*>& built() const { return built_; }

 private:
  // Object keys, components and children of a node (or, for an include, the instance root).
  void ApplyObject(SceneObject& o, const Json& n, const std::string& file, SceneObject* base, bool isInclude) {
    const std::string where = file + ": " + o.Path();
    for (auto& [k, v] : n.items()) {
      if (k == "name" || k == "include") continue;
      if (k == "tag") o.tag = Str(v, where, k);
      else if (k == "active") o.SetActive(Bool(v, where, k));
      else if (k == "template") o.isTemplate = Bool(v, where, k);
      else if (k == "position") o.localPosition = V3(v, where, k);
      else if (k == "scale") o.localScale = V3(v, where, k);
      else if (k == "rotation") o.localRotation = Num(v, where, k);
      else if (k == "rect") ReadRect(o, v, where);
      else if (k == "components") {
        if (!v.is_array()) throw SceneFileError(where + ": components: expected a list");
        for (auto& c : v) AddComponent(o, c, where, base, /*modify=*/isInclude);
      } else if (k == "children") {
        if (!v.is_array()) throw SceneFileError(where + ": children: expected a list of nodes");
        for (auto& ch : v) BuildNode(ch, &o, base, file);
      } else if (k == "overrides" && isInclude) {
        ApplyOverrides(o, v, file, base);
      } else {
        throw SceneFileError(where + ": unknown key '" + k + "'");
      }
    }
  }

  // "overrides": {"child/path": {object keys and components}} inside an included prefab ("" is
  // its root). Targets are found before any override renames them.
  void ApplyOverrides(SceneObject& root, const Json& v, const std::string& file, SceneObject* base) {
    const std::string where = file + ": " + root.Path();
    if (!v.is_object()) throw SceneFileError(where + ": overrides: expected an object of paths");
    std::vector<std::pair<SceneObject*, const Json*>> targets;
    for (auto& [path, body] : v.items()) {
      std::string why;
      SceneObject* t = path.empty() ? &root : Walk(scene_, &root, path, why);
      if (!t) throw SceneFileError(where + ": overrides: " + why);
      if (!body.is_object()) throw SceneFileError(where + ": overrides: " + path + ": expected an object");
      if (body.contains("children") || body.contains("include") || body.contains("overrides"))
        throw SceneFileError(where + ": overrides: " + path + ": overrides change objects, not the tree");
      targets.push_back({t, &body});
    }
    for (auto& [t, body] : targets) {
      if (body->contains("name")) {
        if (!(*body)["name"].is_string()) throw SceneFileError(where + ": overrides: name: expected a text");
        t->SetName((*body)["name"].get<std::string>());
      }
      ApplyObject(*t, *body, file, base, /*isInclude=*/true);
    }
  }

  void AddComponent(SceneObject& o, const Json& c, const std::string& where, SceneObject* base, bool modify) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      throw SceneFileError(where + ": components: each needs a \"type\"");
    const std::string type = c["type"].get<std::string>();
    Component* comp = modify ? o.GetComponentByName(type) : nullptr;
    if (!comp) {
      auto made = ComponentTypes::Make(type);
      if (!made) throw SceneFileError(where + ": unknown component " + type);
      comp = o.Attach(std::move(made));
    }
    auto [it, added] = jobIndex_.try_emplace(comp, jobs_.size());
    if (added) jobs_.push_back({comp, {}});
    ValueReader r(c, where + ": " + type, jobs_[it->second].second, base);
    comp->VisitFields(r);
    r.CheckAllUsed();
  }

  SceneObject* Include(const std::string& name, SceneObject* parent, const std::string& where) {
    for (auto& s : including_)
      if (s == name) throw SceneFileError(where + ": include: '" + name + "' includes itself");
    std::shared_ptr<const Json> prefab;
    const std::string path = SceneFiles::PrefabDir() + "/" + name + ".json";
    try {
      prefab = LoadPrefab(path);
    } catch (const SceneFileError& e) {
      throw SceneFileError(where + ": include: " + e.what());
    }
    including_.push_back(name);
    const std::string file = "prefabs/" + name + ".json";
    if (!prefab->is_object() || !prefab->contains("root"))
      throw SceneFileError(file + ": expected an object with a \"root\" node");
    for (auto& [k, v] : prefab->items())
      if (k != "root") throw SceneFileError(file + ": unknown key '" + k + "'");
    // The prefab's root is its own base: "./" paths in it start there.
    const Json& root = (*prefab)["root"];
    if (root.contains("include")) throw SceneFileError(file + ": the root of a prefab cannot be an include");
    std::string rname = root.contains("name") && root["name"].is_string() ? root["name"].get<std::string>() : "";
    if (rname.empty()) throw SceneFileError(file + ": the root node needs a name");
    SceneObject* o = scene_.Create(rname, parent);
    built_.push_back(o);
    ApplyObject(*o, root, file, o, false);
    for (auto& [c, jobs] : jobs_)
      for (auto& [n, job] : jobs)
        if (job.base == o) Bind(scene_, job, true);
    including_.pop_back();
    return o;
  }

 public:
  static std::shared_ptr<const Json> LoadPrefab(const std::string& path) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::ifstream in(path);
    if (!in) throw SceneFileError("no prefab file " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = std::make_shared<Json>(Json::parse(ss.str(), nullptr, false));
    if (j->is_discarded()) throw SceneFileError(path + ": not valid JSON");
    cache[path] = j;
    return j;
  }

 private:
  static std::string Str(const Json& v, const std::string& w, const std::string& k) {
    if (!v.is_string()) throw SceneFileError(w + ": " + k + ": expected a text, got " + Describe(v));
    return v.get<std::string>();
  }
  static bool Bool(const Json& v, const std::string& w, const std::string& k) {
    if (!v.is_boolean()) throw SceneFileError(w + ": " + k + ": expected true or false, got " + Describe(v));
    return v.get<bool>();
  }
  static float Num(const Json& v, const std::string& w, const std::string& k) {
    if (!v.is_number()) throw SceneFileError(w + ": " + k + ": expected a number, got " + Describe(v));
    return v.get<float>();
  }
  static Vec2 V2(const Json& v, const std::string& w, const std::string& k) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      throw SceneFileError(w + ": " + k + ": expected [x, y], got " + Describe(v));
    return {v[0].get<float>(), v[1].get<float>()};
  }
  static Vec3 V3(const Json& v, const std::string& w, const std::string& k) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      throw SceneFileError(w + ": " + k + ": expected [x, y, z], got " + Describe(v));
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
  // "rect": [x, y, w, h] (anchored to the parent's top-left corner), or an object with
  // anchorMin, anchorMax, pivot and either offsetMin/offsetMax or position/size.
  static void ReadRect(SceneObject& o, const Json& v, const std::string& w) {
    SceneObject::Anchors a;
    if (v.is_array()) {
      if (v.size() != 4) throw SceneFileError(w + ": rect: expected [x, y, w, h], got " + Describe(v));
      for (auto& e : v)
        if (!e.is_number()) throw SceneFileError(w + ": rect: expected [x, y, w, h], got " + Describe(v));
      // A plain rect has no anchors: it keeps its place from its parent's centre when a
      // window of another shape stretches the canvas (ui/CanvasFit).
      o.rect = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
      o.anchors.reset();
      return;
    } else if (v.is_object()) {
      bool offsets = false, placed = false;
      Vec2 pos{}, size{};
      for (auto& [k, e] : v.items()) {
        const std::string key = "rect." + k;
        if (k == "anchorMin") a.anchorMin = V2(e, w, key);
        else if (k == "anchorMax") a.anchorMax = V2(e, w, key);
        else if (k == "pivot") a.pivot = V2(e, w, key);
        else if (k == "offsetMin") a.offsetMin = V2(e, w, key), offsets = true;
        else if (k == "offsetMax") a.offsetMax = V2(e, w, key), offsets = true;
        else if (k == "position") pos = V2(e, w, key), placed = true;
        else if (k == "size") size = V2(e, w, key), placed = true;
        else throw SceneFileError(w + ": rect: unknown key '" + k + "'");
      }
      if (offsets && placed) throw SceneFileError(w + ": rect: give offsets or position/size, not both");
      if (placed) {
        // The pivot point sits at `position` from the anchors; `size` is added to the span
        // between the anchors.
        a.offsetMin = {pos.x - a.pivot.x * size.x, pos.y - a.pivot.y * size.y};
        a.offsetMax = {pos.x + (1 - a.pivot.x) * size.x, pos.y + (1 - a.pivot.y) * size.y};
      }
    } else {
      throw SceneFileError(w + ": rect: expected [x, y, w, h] or an anchors object, got " + Describe(v));
    }
    o.anchors = std::make_unique<SceneObject::Anchors>(a);
  }

  Scene& scene_;
  std::string file_;
  std::string primaryPath_;
  std::vector<SceneObject*> built_;
  std::vector<std::string> including_;
  std::vector<std::pair<Component*, RefJobs>> jobs_;
  std::map<Component*, size_t> jobIndex_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw SceneFileError(path + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::string SceneFiles::SceneDir() { return AssetDir() + "/scenes"; }

std::string SceneFiles::PrefabDir() {
  return PrefabDirOverride().empty() ? AssetDir() + "/prefabs" : PrefabDirOverride();
}

void SceneFiles::SetPrefabDir(std::string dir) {
  PrefabDirOverride() = std::move(dir);
  PrefabCache().clear();
}

void SceneFiles::DefineColor(std::string name, Color color) { NamedColors()[std::move(name)] = color; }

void SceneFiles::Build(Scene& scene, const std::string& path) {
  std::string name = path;
  if (auto slash = name.rfind('/'); slash != std::string::npos) {
    auto prev = name.rfind('/', slash - 1);
    name = name.substr(prev == std::string::npos ? 0 : prev + 1);  // "scenes/main.json"
  }
  BuildText(scene, ReadFile(path), name);
}

void SceneFiles::BuildText(Scene& scene, const std::string& text, const std::string& fileName) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw SceneFileError(fileName + ": not valid JSON");
  Builder b(scene, fileName);
  b.BuildScene(j);
  b.Finish();
}

SceneObject* SceneFiles::CopyPrefab(Scene& scene, std::string_view name, SceneObject* parent) {
  // The prefab is built once more into a scratch scene that never starts, copied from there,
  // and the copy's references are resolved in the real scene.
  Scene scratch("prefab");
  Builder b(scratch, "prefabs/" + std::string(name) + ".json");
  Json node = {{"include", std::string(name)}};
  SceneObject* tmpl = b.BuildNode(node, nullptr, nullptr, "prefabs/" + std::string(name) + ".json");
  for (SceneObject* o : b.built()) {
    const SceneObject* p = o->parent();
    o->ApplyAnchors(p ? p->rect.w : (parent ? parent->rect.w : kCanvasWidth),
                    p ? p->rect.h : (parent ? parent->rect.h : kCanvasHeight));
  }
  const bool active = tmpl->activeSelf();
  tmpl->SetActive(false);  // the copy is created inactive, wired, then switched on
  SceneObject* copy = scene.Copy(*tmpl, parent);

  // Pair each scratch object with its copy (both trees have the same shape).
  std::map<SceneObject*, SceneObject*> map;
  std::vector<std::pair<SceneObject*, SceneObject*>> todo{{tmpl, copy}};
  for (size_t i = 0; i < todo.size(); ++i) {
    auto [s, d] = todo[i];
    map[s] = d;
    for (size_t k = 0; k < s->children().size(); ++k) todo.push_back({s->children()[k], d->children()[k]});
  }
  // Paths from the scene's root name objects of the real scene.
  for (auto& [c, jobs] : b.jobs())
    for (auto& [n, job] : jobs) Bind(scene, job, false);
  for (auto& [s, d] : todo) {
    for (size_t k = 0; k < s->components().size(); ++k) {
      RefJobs* jobs = b.JobsOf(s->components()[k].get());
      if (!jobs) continue;
      RefResolver r(*jobs, &map);
      d->components()[k]->VisitFields(r);
    }
  }
  copy->SetActive(active);
  return copy;
}

}  // namespace engine
