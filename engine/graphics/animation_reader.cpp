// Readers of the two animation file forms: XML text and the little-endian "ANIM" chunks.
#include "engine/graphics/animation_record.h"
#include "engine/core/xml_node.h"
#include "engine/graphics/byte_reader.h"
#include <cstdlib>

namespace {

// atoi stops at the first character that isn't part of a number and gives 0 when there is none, so
// "12px" reads as 12 and empty text as 0.
int IntAttribute(const TXmlNode* node, const char* name) { return std::atoi(node->GetAttribute(name).CStr()); }

// Up to six numbers separated by blanks; the ones missing stay 0.
void ParseXform(const TString& text, float xform[6]) {
    // Clearing also removes the no-transform marker from the first slot, which is what HasXform
    // tests.
    for (int i = 0; i < 6; ++i)
        xform[i] = 0;
    const char* p = text.CStr();
    for (int i = 0; i < 6; ++i) {
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        // strtod skips leading blanks and leaves end at p when it finds no number. "1 0 0 1 5"
        // therefore fills five slots and leaves the last at 0, and a comma would end the list
        // early.
        if (end == p)
            break;
        xform[i] = float(value);
        p = end;
    }
}

void TrackSize(TAnimationRecord* record, const TAnimFrame& frame) {
    if (frame.mW > record->mWidestFrame)
        record->mWidestFrame = frame.mW;
    if (frame.mH > record->mTallestFrame)
        record->mTallestFrame = frame.mH;
}

// The fields are read in file order, so no read can be moved without shifting those after it. On
// false the frame may be partly filled; ParseAnimationBinary then drops its whole record.
bool ReadBinaryFrame(TByteReader& in, uint32_t version, TAnimFrame* frame) {
    int32_t values[6];
    for (int32_t& v : values)
        if (!in.I32(&v))
            return false;
    frame->mRegX = values[0];
    frame->mRegY = values[1];
    frame->mX = values[2];
    frame->mY = values[3];
    frame->mW = values[4];
    frame->mH = values[5];
    frame->mAlpha = 1.0f;
    // Version 1 entries have no opacity field, so the 1 set above stands and the transform follows
    // directly.
    if (version >= 2 && !in.F32(&frame->mAlpha))
        return false;
    // The six floats are present in the file even for a frame without a transform; the marker
    // value in the first one says so.
    for (float& f : frame->mXform)
        if (!in.F32(&f))
            return false;
    uint32_t anchorCount;
    if (!in.String(&frame->mName) || !in.U32(&anchorCount))
        return false;
    // An anchor takes at least 12 bytes: a count larger than the rest of the file is damage.
    if (anchorCount > in.Remaining() / 12)
        return false;
    frame->mAnchorCount = int(anchorCount);
    // The check above bounds this allocation: with 24 bytes left, at most 2 anchors can be asked
    // for.
    frame->mAnchors.resize(anchorCount);
    for (TAnimAnchor& anchor : frame->mAnchors) {
        int32_t x, y;
        if (!in.I32(&x) || !in.I32(&y) || !in.String(&anchor.mName))
            return false;
        anchor.mX = x;
        anchor.mY = y;
    }
    return true;
}

}  // namespace

// The script numbers frames from 1, while the record's indices start at 0: three frames give
// "frames{1,2,3};". With no frames only the delay is written.
TString BuildDefaultAnimScript(int frameCount) {
    TString script("function DoAnim()\n    delay(60);\n");
    if (frameCount > 0) {
        script += "    frames{";
        for (int i = 1; i <= frameCount; ++i) {
            if (i > 1)
                script += ",";
            script += TString::Format("%d", i);
        }
        script += "};\n";
    }
    script += "end\n";
    return script;
}

// The tree is read into a local record that is moved to the output at the end, so a refused file
// leaves the output as it was. The sequence, img and framelist elements and at least one frame are
// required.
bool ReadAnimationXml(const TString& path, TAnimationRecord* out) {
    TXmlNode document;
    document.LoadFile(path);
    const TXmlNode* sequence = document.FindChild("sequence");
    if (!sequence)
        return false;
    const TXmlNode* image = sequence->FindChild("img");
    const TXmlNode* frameList = sequence->FindChild("framelist");
    if (!image || !frameList)
        return false;

    TAnimationRecord record;
    record.mSequenceName = sequence->GetAttribute("name");
    record.mSource = sequence->GetAttribute("source");
    // The vertical value is read only when the horizontal one is given; otherwise both stay 0.
    // Frames follow the same rule below.
    if (!image->GetAttribute("regx").IsEmpty()) {
        record.mImageRegX = IntAttribute(image, "regx");
        record.mImageRegY = IntAttribute(image, "regy");
    }
    record.mImageW = IntAttribute(image, "w");
    record.mImageH = IntAttribute(image, "h");
    record.mImageName = image->GetAttribute("name");
    record.mMaskName = image->GetAttribute("mask");

    // FindChild and the child walk are const-free on the tree: walk a non-const view.
    TXmlNode* frames = const_cast<TXmlNode*>(frameList);
    TString name;
    TXmlNode* child = nullptr;
    // The first walk counts the frames to refuse an empty list and to reserve the vector once. The
    // binary form, in contrast, accepts a count of 0.
    int count = 0;
    frames->BeginChildren();
    while (frames->NextChild(&name, &child))
        if (name == "frame")
            ++count;
    if (count == 0)
        return false;

    record.mFrames.reserve(size_t(count));
    TAnimFrame previous;  // registration point (0, 0) and no transform before the first frame
    // The walk's position is kept in the node, so it must be started again before the second pass.
    frames->BeginChildren();
    while (frames->NextChild(&name, &child)) {
        if (!(name == "frame"))
            continue;
        TAnimFrame frame;
        frame.mX = IntAttribute(child, "x");
        frame.mY = IntAttribute(child, "y");
        frame.mW = IntAttribute(child, "w");
        frame.mH = IntAttribute(child, "h");
        frame.mName = child->GetAttribute("name");
        const TString alpha = child->GetAttribute("alpha");
        // A missing opacity means fully opaque. Unlike the registration point and transform, it is
        // not taken from the frame before.
        frame.mAlpha = alpha.IsEmpty() ? 1.0f : float(std::atof(alpha.CStr()));
        if (!child->GetAttribute("regx").IsEmpty()) {
            frame.mRegX = IntAttribute(child, "regx");
            frame.mRegY = IntAttribute(child, "regy");
        } else {
            // The point carries forward through a run of frames: if the first gives 10 and the
            // next two give none, all three use 10.
            frame.mRegX = previous.mRegX;
            frame.mRegY = previous.mRegY;
        }
        const TString xform = child->GetAttribute("xform");
        // Copying the previous transform copies the marker too, so frames before the first "xform"
        // stay without one.
        if (!xform.IsEmpty())
            ParseXform(xform, frame.mXform);
        else
            for (int i = 0; i < 6; ++i)
                frame.mXform[i] = previous.mXform[i];
        TString anchorName;
        TXmlNode* anchorNode = nullptr;
        child->BeginChildren();
        while (child->NextChild(&anchorName, &anchorNode)) {
            if (!(anchorName == "anchor"))
                continue;
            TAnimAnchor anchor;
            anchor.mName = anchorNode->GetAttribute("name");
            anchor.mX = IntAttribute(anchorNode, "x");
            anchor.mY = IntAttribute(anchorNode, "y");
            frame.mAnchors.push_back(anchor);
        }
        frame.mAnchorCount = int(frame.mAnchors.size());
        TrackSize(&record, frame);
        // This copy must come before the move below, which may empty the frame's name and anchors.
        // It holds the values after inheritance, so they pass on to the next frame.
        previous = frame;
        record.mFrames.push_back(std::move(frame));
    }
    record.mFrameCount = int(record.mFrames.size());

    if (const TXmlNode* script = sequence->FindChild("script")) {
        // The attribute wins over the element's text. The default script is for a sequence with no
        // script element; an empty element leaves the script empty.
        record.mScript = script->GetAttribute("luascript");
        if (record.mScript.IsEmpty())
            record.mScript = script->GetText();
    } else {
        record.mScript = BuildDefaultAnimScript(record.mFrameCount);
    }
    *out = std::move(record);
    return true;
}

// The chunks must come in the order ANIM, IMGN, FRMS, with SCRP optional at the end. As in the XML
// reader, the output changes only on success.
bool ParseAnimationBinary(const std::vector<uint8_t>& bytes, TAnimationRecord* out) {
    TByteReader in(bytes);
    TAnimationRecord record;
    uint32_t ignored, version;
    if (!in.Tag("ANIM") || !in.U32(&ignored) || !in.U32(&version))
        return false;
    if (!in.String(&record.mSequenceName) || !in.String(&record.mSource))
        return false;
    int32_t image[4];
    if (!in.Tag("IMGN"))
        return false;
    for (int32_t& v : image)
        if (!in.I32(&v))
            return false;
    record.mImageRegX = image[0];
    record.mImageRegY = image[1];
    record.mImageW = image[2];
    record.mImageH = image[3];
    // Version 1 has 16 more bytes here; they are passed over so that the image name's length is
    // read from the right place.
    if (version == 1 && !in.Skip(16))
        return false;
    if (!in.String(&record.mImageName) || !in.String(&record.mMaskName))
        return false;
    uint32_t frameCount;
    if (!in.Tag("FRMS") || !in.U32(&frameCount))
        return false;
    // The smallest frame entry: six ints, six floats, an empty name and no anchors.
    const size_t smallestFrame = 6 * 4 + (version >= 2 ? 4 : 0) + 6 * 4 + 4 + 4;
    // An entry takes at least 56 bytes in version 1 and 60 from version 2 on, so 600 bytes left
    // allow at most 10 version 2 frames. This bounds the resize before any frame is read.
    if (frameCount > in.Remaining() / smallestFrame)
        return false;
    record.mFrames.resize(frameCount);
    for (TAnimFrame& frame : record.mFrames) {
        if (!ReadBinaryFrame(in, version, &frame))
            return false;
        TrackSize(&record, frame);
    }
    record.mFrameCount = int(frameCount);
    // Tag doesn't advance when the bytes differ or the file has ended, so the script chunk can be
    // tested for without losing the position.
    if (in.Tag("SCRP")) {
        if (!in.String(&record.mScript))
            return false;
    } else {
        record.mScript = BuildDefaultAnimScript(record.mFrameCount);
    }
    *out = std::move(record);
    return true;
}

bool ReadAnimationBinary(const TString& path, TAnimationRecord* out) {
    std::vector<uint8_t> bytes;
    return ReadWholeFile(path, &bytes) && ParseAnimationBinary(bytes, out);
}
