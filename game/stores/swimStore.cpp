#include "game/stores/swimStore.h"

namespace game {

const float swimStore::storeValue[10][3][2] = {
    {{1.8f, 540}, {2.08f, 630}, {2.41f, 720}},
    {{3.24f, 970}, {3.75f, 1130}, {4.35f, 1300}},
    {{4.67f, 2190}, {5.4f, 2530}, {6.26f, 2930}},
    {{8.4f, 3940}, {9.73f, 4560}, {11.27f, 5280}},
    {{14.17f, 7090}, {16.42f, 8210}, {19.01f, 9510}},
    {{25.51f, 12750}, {29.55f, 14770}, {34.22f, 17110}},
    {{40.81f, 24490}, {47.28f, 28370}, {54.76f, 32860}},
    {{63.47f, 44080}, {75.1f, 51060}, {88.57f, 59140}},
    {{90.18f, 89260}, {104.88f, 103390}, {113.06f, 119760}},
    {{128.52f, 160670}, {136.78f, 186100}, {159.51f, 215560}},
};

void swimStore::MultiplierCalc() {
  multipleier = 1;
  for (size_t i = 0; i < 10 && i < storeStatue.size(); ++i) {
    int s = storeStatue[i];
    // Single-precision additions in exactly this order.
    if (s >= 2) multipleier += storeValue[i][0][0];
    if (s >= 3) multipleier += storeValue[i][1][0];
    if (s >= 4) multipleier += storeValue[i][2][0];
  }
}

void swimStore::OnFirstFrame() { MultiplierCalc(); }

}  // namespace game
