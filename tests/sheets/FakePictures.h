// SPDX-License-Identifier: MIT
#pragma once
// Pictures for the engine without files: a loader that hands out generated bitmaps by name.
#include <map>
#include <memory>
#include <string>

#include "SampleFiles.h"
#include "platform/Bitmap.h"
#include "reading/PictureRead.h"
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
        return [pictures = pictures_](const std::string& name, const TSampling& request) {
            auto it = pictures->find(name);
            if (it == pictures->end()) return FailedRead("no such fake picture");
            Bitmap copy;
            copy.Assign(it->second);
            return PictureAsAsked(std::move(copy), request);
        };
    }

private:
    std::shared_ptr<std::map<std::string, Bitmap>> pictures_ =
        std::make_shared<std::map<std::string, Bitmap>>();
};

}  // namespace zorvik::test
