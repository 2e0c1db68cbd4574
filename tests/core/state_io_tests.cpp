#include "game_state.h"
#include "state_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(StateIo, UneditedSaveKeepsEveryByte)
{
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        std::string path = testing::TempDir() + "unedited.state";
        Bytes before = makeStateBytes(kind, 7);
        ASSERT_TRUE(writeFile(path, before));
        resetGameState();
        ASSERT_EQ(loadState(path, kind), StateResult::Ok);
        ASSERT_EQ(saveState(path, kind), StateResult::Ok);
        EXPECT_EQ(readFile(path), before);
        std::remove(path.c_str());
    }
}
