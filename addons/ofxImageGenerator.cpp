/*
 * Shows the colour camera by widening its RGB images to RGBA and uploading them to a texture.
 * Set-up creates the node and a black buffer; each draw then runs generateTexture, which converts
 * only when a new frame has arrived. The uploaded flag and uploadedFrameId together describe what
 * the texture holds, and a null imagePixels marks an object that was never set up.
 */
#include "ofxImageGenerator.h"

#include <cstdio>
#include <cstring>

#include "ofUtils.h"
#include "ofxStreamMode.h"

namespace {

constexpr unsigned kCameraBytesPerPixel = 3;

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
    imageTexture.setAlpha(OF_TEXTURE_ALPHA_OPAQUE);
    // Opaque black, so that the view is black rather than undefined until the first image arrives.
    if (imagePixels == nullptr) imagePixels = new unsigned char[kStreamWidth * kStreamHeight * kImageBytesPerPixel];
    const unsigned char opaqueBlack[kImageBytesPerPixel] = {0, 0, 0, 255};
    // Copied pixel by pixel because the four bytes differ: a plain zero fill would leave the alpha
    // at 0.
    for (int i = 0; i < kStreamWidth * kStreamHeight; ++i)
        std::memcpy(imagePixels + i * kImageBytesPerPixel, opaqueBlack, kImageBytesPerPixel);
    // Allocation gives a texture without the buffer's contents, so the next draw must upload again
    // even if no new image has come.
    uploaded = false;
    uploadedFrameId = 0;
    xnImageGenerator.StartGenerating();
    return true;
}

bool ofxImageGenerator::fitsBuffer(const xn::ImageMetaData& image) const {
    // The size limits are tested first, which keeps the product in the last test small: at most
    // 640 * 480 * 3 = 921600 bytes, far from overflow.
    return image.XRes() <= kStreamWidth && image.YRes() <= kStreamHeight &&
           image.BytesPerPixel() == kCameraBytesPerPixel &&
           image.DataSize() >= image.XRes() * image.YRes() * kCameraBytesPerPixel;
}

void ofxImageGenerator::generateTexture() {
    if (imagePixels == nullptr) return;
    xn::ImageMetaData image;
    xnImageGenerator.GetMetaData(image);
    // Until the node's first image OpenNI reports the full resolution with no
    // data: nothing to convert and nothing to warn about. The buffer is
    // uploaded as it stands (black before the first image).
    if (image.Data() == nullptr || image.DataSize() == 0) {
        if (!uploaded) imageTexture.loadData(imagePixels, kStreamWidth, kStreamHeight, GL_RGBA);
        uploaded = true;
        return;
    }
    // The flag is needed beside the number, since set-up leaves uploadedFrameId at 0 with nothing
    // uploaded yet.
    if (uploaded && image.FrameID() == uploadedFrameId) return;
    if (!fitsBuffer(image)) {
        if (!reportedUnfitImage) {
            ofLog(OF_WARNING, "camera image of %u by %u at %u bytes per pixel does not fit the %d by %d RGB view; not drawn",
                  image.XRes(), image.YRes(), image.BytesPerPixel(), kStreamWidth, kStreamHeight);
            reportedUnfitImage = true;
        }
        return;
    }
    // Pixels are packed from the start of the buffer at the image's own width, and the upload
    // passes the same width and height. A 320 by 240 image thus fills the first 76800 pixels.
    ofxRgbToRgba(image.Data(), static_cast<int>(image.XRes() * image.YRes()), imagePixels);
    imageTexture.loadData(imagePixels, static_cast<int>(image.XRes()), static_cast<int>(image.YRes()), GL_RGBA);
    uploaded = true;
    uploadedFrameId = image.FrameID();
}

void ofxImageGenerator::draw(float x, float y, float w, float h) {
    generateTexture();
    glColor3f(1, 1, 1);
    // The texture is allocated only in a set-up that also provides the buffer, so the pointer
    // tells whether there is one to draw.
    if (imagePixels != nullptr) imageTexture.draw(x, y, w, h);
}
