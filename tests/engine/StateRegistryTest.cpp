#include <gtest/gtest.h>

#include "platform/engine/StateRegistry.h"

using engine::StateRegistry;

TEST(StateRegistryTest, SetsAndDumpsEveryType) {
  StateRegistry r;
  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  std::vector<int> v;
  int64_t l = 0;
  r.Add("a.i", &i);
  r.Add("a.f", &f);
  r.Add("a.b", &b);
  r.Add("a.s", &s);
  r.Add("a.v", &v);
  r.Add("a.l", &l);
  std::string why;
  EXPECT_TRUE(r.Set("a.i", "-42", &why));
  EXPECT_TRUE(r.Set("a.f", "0.965", &why));
  EXPECT_TRUE(r.Set("a.b", "true", &why));
  EXPECT_TRUE(r.Set("a.s", "hello world", &why));
  EXPECT_TRUE(r.Set("a.v", "28,0,0,0,0", &why));
  EXPECT_TRUE(r.Set("a.l", "5000000000", &why));
  auto j = r.Dump();
  EXPECT_EQ(j["a.i"], -42);
  EXPECT_EQ(j["a.f"].get<double>(), 0.965);  // the float prints as it reads
  EXPECT_EQ(j["a.b"], true);
  EXPECT_EQ(j["a.s"], "hello world");
  EXPECT_EQ(j["a.v"], nlohmann::json::array({28, 0, 0, 0, 0}));
  EXPECT_EQ(j["a.l"], 5000000000LL);
  EXPECT_TRUE(r.Set("a.v", "", &why));
  EXPECT_TRUE(v.empty());
}

TEST(StateRegistryTest, RefusesBadValuesAndLeavesTheFieldAlone) {
  StateRegistry r;
  int i = 7;
  bool b = true;
  float f = 0.5f;
  std::vector<int> v{1, 2};
  r.Add("x.f", &f);
  r.Add("x.i", &i);
  r.Add("x.b", &b);
  r.Add("x.v", &v);
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {{"x.i", "12abc"}, {"x.i", ""}, {"x.i", "99999999999"}, {"x.b", "maybe"}, {"x.v", "1,,2"}, {"x.v", "1,a"}, {"nope", "1"},
                 // Non-finite numbers, and ones no float holds, never reach the game.
                 {"x.f", "nan"}, {"x.f", "inf"}, {"x.f", "-infinity"}, {"x.f", "1e39"}, {"x.f", "1e400"}};
  for (auto& c : cases) {
    std::string why;
    EXPECT_FALSE(r.Set(c.name, c.value, &why)) << c.name << "=" << c.value;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(i, 7);
  EXPECT_EQ(f, 0.5f);
  EXPECT_TRUE(b);
  EXPECT_EQ(v, (std::vector<int>{1, 2}));
}

TEST(StateRegistryTest, OwnedFieldsLeaveWithTheirOwner) {
  StateRegistry r;
  int a = 0, b = 0;
  int owner = 0;
  r.Add("c.a", &a);
  r.Add("c.b", &b, &owner);
  r.RemoveOwner(&owner);
  EXPECT_TRUE(r.Has("c.a"));
  EXPECT_FALSE(r.Has("c.b"));
}
