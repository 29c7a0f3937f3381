#pragma once

// Makes the process-wide objects that a test program's code reaches through
// their accessors (commonPrint(), request() ...), for the whole run: in the
// order given when the run starts, in reverse when it ends. A test program
// registers it once, beside its tests, under a name of its own (a unity build
// compiles several test files as one source):
//
//     const auto *const kPlansTestEnvironment = ::testing::AddGlobalTestEnvironment(
//         new tw::test::ProcessWideEnvironment<tw::CommonPrint, tw::Request>);

#include "base/process_wide.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tw::test {

template <class... T> class ProcessWideEnvironment : public ::testing::Environment {
public:
    // Several registrations in one program may name the same class: the first
    // one to run makes it.
    void SetUp() override { (makeUnlessMade<T>(), ...); }
    void TearDown() override {
        while (!m_objects.empty())
            m_objects.pop_back();
    }

private:
    template <class U> void makeUnlessMade() {
        if (!ProcessWide<U>::find())
            m_objects.push_back(std::make_shared<ProcessWideInstance<U>>());
    }

    std::vector<std::shared_ptr<void>> m_objects;
};

} // namespace tw::test
