// SPDX-License-Identifier: MIT
#pragma once
// Pictures for the engine without files: a loader that hands out generated bitmaps by name.
#include <map>
#include <memory>
#include <string>

#include "SampleFiles.h"
#include "platform/Bitmap.h"
#include "sheets/PictureLoader.h"

namespace zorvik::test {

class FakePictures {
public:
    // A picture for name; names without one fail to load.
    void Add(const std::string& name, Bitmap picture) {
        pictures_->emplace(name, std::move(picture));
    }
    void AddSolid(const std::string& name, int w, int h, TColor c) {
        Add(name, samples::MakeSolid(w, h, c));
    }

    PictureLoader Loader() const {
        return [pictures = pictures_](Bitmap& target, const std::string& name) {
            auto it = pictures->find(name);
            if (it == pictures->end()) {
                target.Clear();
                return true;
            }
            target.Assign(it->second);
            return false;
        };
    }

private:
    std::shared_ptr<std::map<std::string, Bitmap>> pictures_ =
        std::make_shared<std::map<std::string, Bitmap>>();
};

}  // namespace zorvik::test
