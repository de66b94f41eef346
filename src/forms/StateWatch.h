#pragma once
#include "data/DataSet.h"

#include <functional>

namespace kv {

// Calls back on every state change of the data sets it watches.
class StateWatch : public DataSetObserver {
public:
    std::function<void()> onChange;

private:
    void stateChanged(TDataSet&) override {
        if (onChange) onChange();
    }
};

}  // namespace kv
