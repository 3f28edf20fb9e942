#pragma once
#include <memory>

#include "app/Identity.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiLayer.h"

// A headless engine running this game's identity, with a seeded generator, an in-memory
// preferences store, the shipped string tables and the UI's input routing, current for the
// lifetime of the fixture.
struct TestEngine {
  explicit TestEngine(uint64_t seed = 1234)
      : data(std::make_shared<std::map<std::string, engine::PrefValue, std::less<>>>()),
        engine(backend, std::make_unique<engine::Preferences>(std::make_unique<engine::MemoryPrefsStorage>(data)), seed) {
    engine.log.echoErrors = false;
    engine.SetIdentity(eggrace::Identity());
    engine::InstallUiLayer(engine);
    // The words around the numbers (" point", "/sec") are texts of the tables, as in the app.
    engine.locale.LoadTables(engine::AssetDir() + "/strings");
  }
  engine::HeadlessBackend backend;
  std::shared_ptr<std::map<std::string, engine::PrefValue, std::less<>>> data;
  engine::Engine engine;
  engine::Scene& scene() { return engine.scene(); }
};
