// A dialog test with the program's main dialog up: the harness begun and a
// new main dialog before each test, the harness ended after it.
#ifndef QUILLFEN_MAIN_DIALOG_TEST_H
#define QUILLFEN_MAIN_DIALOG_TEST_H

#include "harness.h"

#include <gtest/gtest.h>

class MainDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        harness::begin();
        dialog = harness::createMainDialog();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { harness::end(); }

    HWND dialog = nullptr;
};

#endif
