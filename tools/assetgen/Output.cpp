/*
 * Writes the generated files, reads the gallery list, draws the glossy body shape and runs the
 * jobs on threads. Output holds nothing but the root path, and each save builds its own path below
 * it, so saves with different names can run side by side. Prepare has to come first, because the
 * streams opened here do not create folders. Errors travel as a false result plus a message, which
 * RunJobs collects per job and reports once all threads are done.
 */
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "AssetLayout.h"
#include "Generator.h"

namespace assetgen {

namespace fs = std::filesystem;

// Folders that already exist are no error, so this can run again on an old output tree. The second
// call is made only after the first succeeds, as it would otherwise overwrite ec and hide the
// failure.
bool Output::Prepare(std::string& error) {
    std::error_code ec;
    fs::create_directories(_root / "Images", ec);
    if (!ec) {
        fs::create_directories(_root / "Sound", ec);
    }
    if (ec) {
        error = "cannot create the output folders under " + _root.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool Output::SaveImage(const std::string& name, const Canvas& canvas, std::string& error,
                       bool opaque) {
    return canvas.SavePng(_root / "Images" / (name + ".png"), opaque, error);
}

bool Output::SaveRawPixels(const std::string& name, const Canvas& canvas, std::string& error,
                           bool opaque) {
    std::vector<uint8_t> bytes = canvas.ToRgba8();
    // Only the alpha bytes change, every fourth one starting at index 3; the colours stay as
    // ToRgba8 gave them.
    if (opaque)
        for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    // The header is the 8 magic bytes, then width and height as four bytes each, lowest first: a
    // width of 300 becomes 2C 01 00 00. The pixel bytes follow directly.
    std::string header(RAW_PIXELS_MAGIC, 8);
    for (uint32_t side :
         {static_cast<uint32_t>(canvas.Width()), static_cast<uint32_t>(canvas.Height())})
        for (int i = 0; i < 4; ++i) header += static_cast<char>((side >> (8 * i)) & 0xFF);
    const fs::path path = _root / "Images" / (name + RAW_PIXELS_EXTENSION);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below also sees a write that fails only at that
    // point. A failed open shows up there too.
    file.close();
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool Output::SaveNineSlice(const std::string& name, const Canvas& canvas,
                           const std::array<int, 4>& border, std::string& error) {
    // The picture goes first, so a sidecar is not written for an image that could not be saved.
    if (!SaveImage(name, canvas, error)) {
        return false;
    }
    nlohmann::ordered_json meta;
    meta["border"] = border;
    fs::path path = _root / "Images" / (name + ".meta.json");
    std::ofstream file(path, std::ios::binary);
    file << meta.dump() << "\n";
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

namespace {

// Appends the lowest bytes of value, least significant first, as WAV requires: 16 in four bytes is
// 10 00 00 00.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

bool Output::SaveSound(const std::string& name, const std::vector<float>& samples,
                       std::string& error) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string wav;
    wav.reserve(44 + dataBytes);
    wav += "RIFF";
    // The RIFF size leaves out its own 8-byte chunk head: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data head make 36. With 1000 samples, dataBytes is 2000, this field 2036 and the
    // file 2044 bytes.
    PutLe(wav, 36 + dataBytes, 4);
    wav += "WAVE";
    wav += "fmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, 1, 2);  // mono
    PutLe(wav, SAMPLE_RATE, 4);
    PutLe(wav, SAMPLE_RATE * 2, 4);  // bytes a second
    // Bytes per frame, one 16-bit sample; the next field is the bits per sample.
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, dataBytes, 4);
    for (float s : samples) {
        // Clamping first keeps loud samples from wrapping round in 16 bits. Full scale is 32767
        // both ways, and -0.5 becomes -16384, stored as 00 C0.
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutLe(wav, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
    }
    fs::path path = _root / "Sound" / (name + ".wav");
    std::ofstream file(path, std::ios::binary);
    file.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Appends to galleries without clearing it, and entries read before a bad one stay there on
// failure. Whether typeCount suits the picture set is left to CheckGalleries.
bool ReadGalleries(const fs::path& configRoot, std::vector<GalleryEntry>& galleries,
                   std::string& error) {
    fs::path path = configRoot / "Config" / "Gallery.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the gallery document " + path.string();
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value and
    // is caught by the test below.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("gallery") ||
        !doc["gallery"].is_array()) {
        error = path.string() + " is not a JSON object with a \"gallery\" array";
        return false;
    }
    for (const auto& node : doc["gallery"]) {
        GalleryEntry g;
        if (!node.is_object() || !node.contains("imgName") || !node["imgName"].is_string() ||
            !node.contains("typeCount") || !node["typeCount"].is_number_integer()) {
            error = path.string() + ": every gallery needs a text imgName and an integer typeCount";
            return false;
        }
        g.imgName = node["imgName"].get<std::string>();
        g.typeCount = node["typeCount"].get<int>();
        // The remaining fields are optional and fall back to the defaults of GalleryEntry when the
        // key is missing.
        g.id = node.value("id", -1);
        g.name = node.value("name", std::string());
        g.unlockType = node.value("unlockType", std::string());
        g.gold = node.value("gold", 0);
        galleries.push_back(g);
    }
    return true;
}

// Paints from back to front: outline, lower edge, face, highlight. Face and edge are the same
// rounded box, the edge moved down by edgeDepth, so with h 100 and edgeDepth 8 the face is 92 high
// and the edge ends exactly at y + h. The face must be taller than two outline widths for the
// gradient to have a length.
void DrawBody(Canvas& canvas, float x, float y, float w, float h, const BodyStyle& s) {
    float faceH = h - s.edgeDepth;
    float cx = x + w * 0.5f;
    float cy = y + faceH * 0.5f;
    float hw = w * 0.5f;
    float hh = faceH * 0.5f;
    auto face = [=](float px, float py) { return RoundedBoxSdf(px, py, cx, cy, hw, hh, s.radius); };
    auto edge = [=](float px, float py) {
        return RoundedBoxSdf(px, py, cx, cy + s.edgeDepth, hw, hh, s.radius);
    };
    // A few spare pixels on each side leave room for the anti-aliased rim.
    Box box{static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(x + w) + 3,
            static_cast<int>(y + h) + 3};
    float ow = s.outlineWidth;
    if (ow > 0.0f) {
        // The smaller of two signed distances is the union of the shapes, so one outline surrounds
        // face and edge together.
        canvas.FillColor(
            box, [&](float px, float py) { return std::min(face(px, py), edge(px, py)); },
            s.outline);
    }
    // Adding ow to the distance shrinks the shape by that many pixels, which leaves the outline
    // colour showing around it.
    canvas.FillColor(
        box, [&](float px, float py) { return edge(px, py) + ow; }, s.edge);
    float top = y + ow;
    float bottom = y + faceH - ow;
    canvas.Fill(
        box, [&](float px, float py) { return face(px, py) + ow; },
        [&](float, float py) {
            return Mix(s.top, s.bottom, Clamp01((py - top) / (bottom - top)));
        });
    if (s.gloss > 0.0f) {
        float gTop = y + ow * 2.0f + 1.0f;
        float gBottom = y + faceH * s.glossEnd;
        // The highlight is inset by two outline widths and a quarter of the radius: with w 200,
        // outline 3 and radius 16 its half width is 90 and its own radius 10.
        float gHalfW = hw - ow * 2.0f - s.radius * 0.25f;
        float gr = std::max(2.0f, s.radius - ow * 2.0f);
        float gcy = (gTop + gBottom) * 0.5f;
        float ghh = (gBottom - gTop) * 0.5f;
        canvas.Fill(
            box,
            [&](float px, float py) { return RoundedBoxSdf(px, py, cx, gcy, gHalfW, ghh, gr); },
            [&](float, float py) {
                // Squaring t holds the highlight near full strength at first and fades it out at
                // the end: a gloss of 0.35 is still about 0.26 halfway down and 0 at gBottom.
                float t = Clamp01((py - gTop) / (gBottom - gTop));
                return Color{1.0f, 1.0f, 1.0f, s.gloss * (1.0f - t * t)};
            });
    }
}

// Runs every job even after one fails, then reports the failure that comes first in the list,
// whichever thread finished first. Jobs must report trouble through their result, since an
// exception leaving a thread ends the program.
bool RunJobs(const std::vector<Job>& jobs, std::string& error) {
    std::vector<std::string> errors(jobs.size());
    // Uses char because vector<bool> packs several flags into one byte, and threads writing
    // neighbouring flags would then race.
    std::vector<char> failed(jobs.size(), 0);
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // The atomic increment hands each index to exactly one worker, so a worker writes only its
        // own slots and needs no lock.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            failed[i] = jobs[i](errors[i]) ? 0 : 1;
        }
    };
    // hardware_concurrency may answer 0 when the count is unknown; the clamp turns that into 1.
    // The calling thread works too, so a count of 4 starts three threads.
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < count; ++t) {
        threads.emplace_back(worker);
    }
    worker();
    // The results may be read only after all threads have been joined.
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (failed[i]) {
            error = errors[i];
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
