#include "ofxImageGenerator.h"

#include <cstdio>
#include <cstring>

#include "ofUtils.h"
#include "ofxStreamMode.h"

namespace {

constexpr unsigned kBytesPerPixel = 3;

}  // namespace

ofxImageGenerator::ofxImageGenerator() : imagePixels(nullptr), reportedUnfitImage(false) {}

ofxImageGenerator::~ofxImageGenerator() {
    delete[] imagePixels;
}

bool ofxImageGenerator::setup(DelvoContext* context) {
    if (!context->isInitialized()) return false;

    const XnStatus status = xnImageGenerator.Create(context->getXnContext());
    if (status != XN_STATUS_OK) {
        printf("Setup Image Camera failed: %s\n", xnGetStatusString(status));
        return false;
    }
    ofLog(OF_VERBOSE, "Create Image Generator inited");

    XnMapOutputMode mode = ofxStreamMode();
    xnImageGenerator.SetMapOutputMode(mode);
    imageTexture.allocate(kStreamWidth, kStreamHeight, GL_RGBA);
    // Cleared, so that the view is black rather than undefined until the first image arrives.
    if (imagePixels == nullptr) imagePixels = new unsigned char[kStreamWidth * kStreamHeight * kBytesPerPixel]();
    xnImageGenerator.StartGenerating();
    return true;
}

bool ofxImageGenerator::fitsBuffer(const xn::ImageMetaData& image) const {
    return image.XRes() <= kStreamWidth && image.YRes() <= kStreamHeight &&
           image.BytesPerPixel() == kBytesPerPixel &&
           image.DataSize() >= image.XRes() * image.YRes() * kBytesPerPixel;
}

void ofxImageGenerator::generateTexture() {
    if (imagePixels == nullptr) return;
    xn::ImageMetaData image;
    xnImageGenerator.GetMetaData(image);
    // Until the node's first image OpenNI reports the full resolution with no
    // data: nothing to copy and nothing to warn about. The buffer is uploaded
    // as it stands (black before the first image).
    if (image.Data() == nullptr || image.DataSize() == 0) {
        imageTexture.loadData(imagePixels, kStreamWidth, kStreamHeight, GL_RGB);
        return;
    }
    if (!fitsBuffer(image)) {
        if (!reportedUnfitImage) {
            ofLog(OF_WARNING, "camera image of %u by %u at %u bytes per pixel does not fit the %d by %d RGB view; not drawn",
                  image.XRes(), image.YRes(), image.BytesPerPixel(), kStreamWidth, kStreamHeight);
            reportedUnfitImage = true;
        }
        return;
    }
    std::memcpy(imagePixels, image.Data(), image.XRes() * image.YRes() * kBytesPerPixel);
    imageTexture.loadData(imagePixels, static_cast<int>(image.XRes()), static_cast<int>(image.YRes()), GL_RGB);
}

void ofxImageGenerator::draw(float x, float y, float w, float h) {
    generateTexture();
    glColor3f(1, 1, 1);
    if (imagePixels != nullptr) imageTexture.draw(x, y, w, h);
}
