// The library's native methods as the app's Java part declares them: a static
// native method of the alert class and one of the activity. Both hand over
// to the callbacks the game connected at load.

#include <jni.h>

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/jni/JniBridge.h"

namespace {
// No C++ exception may unwind into the JVM.
template <class Fn>
void guarded(const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        engine::systemLog("JNI", (std::string(what) + " failed: " + e.what()).c_str());
    } catch (...) {
        engine::systemLog("JNI", (std::string(what) + " failed").c_str());
    }
}
}  // namespace

// NativeAlert.alertDidDismiss(String alertId, int which)
extern "C" JNIEXPORT void JNICALL Java_com_quizzaro_game_NativeAlert_alertDidDismiss(JNIEnv* env, jclass,
                                                                                     jstring alertId, jint which)
{
    // A null id names no dialog.
    if (alertId == nullptr) {
        engine::systemLog("JNI", "alertDidDismiss with a null id; ignored");
        return;
    }
    guarded("alertDidDismiss", [&] {
        const std::string id = engine::jni::fromJavaString(env, alertId);
        // A copy: the callback it leads to may connect the methods anew.
        const auto dispatch = engine::nativeMethods().alertDidDismiss;
        if (dispatch) dispatch(id, static_cast<int>(which));
    });
}

// AppActivity.callSetRewardedVideoClosed(boolean closed)
extern "C" JNIEXPORT void JNICALL Java_com_quizzaro_game_AppActivity_callSetRewardedVideoClosed(JNIEnv*, jclass,
                                                                                                jboolean closed)
{
    guarded("callSetRewardedVideoClosed", [&] {
        const auto handler = engine::nativeMethods().setRewardedVideoClosed;
        if (handler) handler(closed != JNI_FALSE);
    });
}
