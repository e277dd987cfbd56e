// The JNI backend of the Android bridge and the desktop's in-process Java VM.
#include "engine/android/jni_bridge.h"

#include <dlfcn.h>
#include <jni.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/host_lifecycle.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// ----- Text between UTF-8 and Java's UTF-16 -----

std::u16string Utf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b >> 5) == 0x6) {
      n = 2;
    } else if ((b >> 4) == 0xE) {
      n = 3;
    } else if ((b >> 3) == 0x1E) {
      n = 4;
    }
    if (n > 1) {
      if (i + n > s.size()) {
        n = 1;
      } else {
        cp = b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
          const auto c = static_cast<unsigned char>(s[i + k]);
          if ((c >> 6) != 0x2) {
            cp = 0xFFFD;
            n = k;
            break;
          }
          cp = (cp << 6) | (c & 0x3F);
        }
      }
    }
    i += n;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
    }
  }
  return out;
}

std::string Utf8(const jchar* s, jsize n) {
  std::string out;
  out.reserve(static_cast<size_t>(n));
  for (jsize i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string Text(JNIEnv* env, jstring s) {
  if (!s) return "";
  const jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) return "";
  std::string out = Utf8(chars, n);
  env->ReleaseStringChars(s, chars);
  return out;
}

// A local reference released when the scope ends, whichever way it ends.
class Local {
 public:
  Local(JNIEnv* env, jobject o) : env_(env), o_(o) {}
  ~Local() {
    if (o_) env_->DeleteLocalRef(o_);
  }
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
  jobject get() const { return o_; }
  template <class T>
  T as() const {
    return static_cast<T>(o_);
  }

 private:
  JNIEnv* env_;
  jobject o_;
};

jobject ObjectOf(JavaHandle h) { return reinterpret_cast<jobject>(static_cast<intptr_t>(h)); }
JavaHandle HandleOf(jobject o) { return static_cast<JavaHandle>(reinterpret_cast<intptr_t>(o)); }

std::string Slashed(std::string name) {
  for (char& c : name)
    if (c == '.') c = '/';
  return name;
}


// ----- What Java's entry points reach: the engine, or a queue until one runs -----

// The app may reply, cover or report its lifecycle before the engine exists (an ad network's
// early callback): those calls wait here, in order, and reach the first engine whose bridge is
// made. The queue is bounded; what falls over its end is counted and reported then.
struct EarlyCall {
  enum class Kind { Message, Cover, Uncover, Lifecycle } kind;
  std::string object, operation, value;  // a message; a cover's title in `object`
  double seconds = 0.0;
  int id = 0;  // a cover's id, or the lifecycle event
};
constexpr size_t kEarlyLimit = 1024;

std::mutex g_targetMutex;
Engine* g_target = nullptr;
// The bridge that set g_target: only it may clear it (a new bridge for the same engine takes
// over before the old one ends).
const void* g_targetOwner = nullptr;
std::vector<EarlyCall> g_early;
size_t g_earlyDropped = 0;
// Ids of covers asked for before the engine ran; the engine keeps them and goes on after.
int g_earlyCoverId = 0;

void Queue(EarlyCall call) {
  if (g_early.size() < kEarlyLimit)
    g_early.push_back(std::move(call));
  else
    ++g_earlyDropped;
}

// The lifecycle events of PlayerActivity.nativeLifecycle.
void ApplyLifecycle(Engine& engine, int event) {
  HostLifecycle& life = engine.lifecycle();
  switch (event) {
    case 0:
      life.Pause();
      break;
    case 1:
      life.Resume();
      break;
    case 2:
      life.SetAudioFocus(false);
      break;
    case 3:
      life.SetAudioFocus(true);
      break;
    case 4:
      life.Finish();
      break;
    default:
      break;
  }
}

void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring operation,
                               jstring value) {
  std::string o = Text(env, object), op = Text(env, operation), v = Text(env, value);
  std::lock_guard<std::mutex> lock(g_targetMutex);
  if (g_target)
    g_target->PostHostMessage(std::move(o), std::move(op), std::move(v));
  else
    Queue({EarlyCall::Kind::Message, std::move(o), std::move(op), std::move(v)});
}

jint JNICALL NativeCoverGame(JNIEnv* env, jclass, jstring title, jdouble seconds) {
  std::string t = Text(env, title);
  std::lock_guard<std::mutex> lock(g_targetMutex);
  if (g_target) return g_target->cover().Request(std::move(t), seconds);
  const int id = ++g_earlyCoverId;
  Queue({EarlyCall::Kind::Cover, std::move(t), "", "", seconds, id});
  return id;
}

void JNICALL NativeUncoverGame(JNIEnv*, jclass, jint id) {
  std::lock_guard<std::mutex> lock(g_targetMutex);
  if (g_target)
    g_target->cover().RequestClose(id);
  else
    Queue({EarlyCall::Kind::Uncover, "", "", "", 0.0, id});
}

void JNICALL NativeLifecycle(JNIEnv*, jclass, jint event) {
  std::lock_guard<std::mutex> lock(g_targetMutex);
  if (g_target)
    ApplyLifecycle(*g_target, event);
  else
    Queue({EarlyCall::Kind::Lifecycle, "", "", "", 0.0, event});
}

// Makes `engine` the target of Java's entry points and hands it what waited; the caller holds
// g_targetMutex. Returns how many early calls were dropped.
size_t Attach(Engine& engine, const void* owner) {
  g_target = &engine;
  g_targetOwner = owner;
  for (EarlyCall& c : g_early) {
    switch (c.kind) {
      case EarlyCall::Kind::Message:
        engine.PostHostMessage(std::move(c.object), std::move(c.operation), std::move(c.value));
        break;
      case EarlyCall::Kind::Cover:
        engine.cover().Request(std::move(c.object), c.seconds, c.id);
        break;
      case EarlyCall::Kind::Uncover:
        engine.cover().RequestClose(c.id);
        break;
      case EarlyCall::Kind::Lifecycle:
        ApplyLifecycle(engine, c.id);
        break;
    }
  }
  g_early.clear();
  g_earlyCoverId = 0;
  return std::exchange(g_earlyDropped, 0);
}

const JNINativeMethod kNatives[] = {
    {const_cast<char*>("nativeSendMessage"),
     const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(&NativeSendMessage)},
    {const_cast<char*>("nativeCoverGame"), const_cast<char*>("(Ljava/lang/String;D)I"),
     reinterpret_cast<void*>(&NativeCoverGame)},
    {const_cast<char*>("nativeUncoverGame"), const_cast<char*>("(I)V"),
     reinterpret_cast<void*>(&NativeUncoverGame)},
    {const_cast<char*>("nativeLifecycle"), const_cast<char*>("(I)V"),
     reinterpret_cast<void*>(&NativeLifecycle)},
};

// ----- The player class and the app's class loader, taken once per VM -----

// On a phone only the thread that loads the library (the app's) finds the app's classes by name;
// the engine's own thread finds only the system's. So the loader that loaded the player class is
// kept at load time, and every class is looked up through it.
struct LoadedPlayer {
  JavaVM* vm = nullptr;
  jobject loader = nullptr;  // global reference; null: look classes up with FindClass
  jmethodID loadClass = nullptr;
};
std::mutex g_playerMutex;
LoadedPlayer g_player;

// Registers the player class's natives on `vm` and keeps its class loader. Returns an error text,
// empty on success; leaves no exception pending.
std::string RegisterPlayer(JavaVM* vm, JNIEnv* env) {
  std::lock_guard<std::mutex> lock(g_playerMutex);
  if (g_player.vm == vm) return "";
  auto failed = [env](const std::string& what) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    return what;
  };
  Local player(env, env->FindClass(Slashed(kPlayerClass).c_str()));
  if (!player.get() || env->ExceptionCheck())
    return failed(std::string("the player class ") + kPlayerClass + " is missing");
  if (env->RegisterNatives(player.as<jclass>(), kNatives, jint(std::size(kNatives))) != JNI_OK ||
      env->ExceptionCheck())
    return failed(std::string("the player class ") + kPlayerClass +
                  " lacks the native entry points this engine registers");
  Local classClass(env, env->FindClass("java/lang/Class"));
  Local loaderClass(env, env->FindClass("java/lang/ClassLoader"));
  if (!classClass.get() || !loaderClass.get() || env->ExceptionCheck())
    return failed("the class loader classes are missing");
  jmethodID getLoader =
      env->GetMethodID(classClass.as<jclass>(), "getClassLoader", "()Ljava/lang/ClassLoader;");
  jmethodID loadClass = env->GetMethodID(loaderClass.as<jclass>(), "loadClass",
                                         "(Ljava/lang/String;)Ljava/lang/Class;");
  if (!getLoader || !loadClass || env->ExceptionCheck()) return failed("no class loader methods");
  Local loader(env, env->CallObjectMethod(player.get(), getLoader));
  if (env->ExceptionCheck()) return failed("the player class's loader cannot be read");
  if (g_player.loader) env->DeleteGlobalRef(g_player.loader);
  g_player.vm = vm;
  g_player.loader = loader.get() ? env->NewGlobalRef(loader.get()) : nullptr;
  g_player.loadClass = loadClass;
  return "";
}

LoadedPlayer Player() {
  std::lock_guard<std::mutex> lock(g_playerMutex);
  return g_player;
}

}  // namespace

struct JniBridge::Impl {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  // The bridge attached its thread to the VM, so it detaches it when it ends.
  bool attachedHere = false;
  std::thread::id thread;
  Engine* engine = nullptr;
  long* live = nullptr;
  std::unordered_set<jobject> open;
  // Class handles by Java name, and per class the members already looked up.
  struct ClassEntry {
    jclass global = nullptr;
    std::unordered_map<std::string, jmethodID> methods, statics;
    std::unordered_map<std::string, jfieldID> fields;
  };
  std::unordered_map<std::string, jclass> classes;
  std::vector<ClassEntry> entries;
  jclass stringClass = nullptr, classClass = nullptr, fieldClass = nullptr, methodClass = nullptr;
  jmethodID getField = nullptr, getMethods = nullptr, getName = nullptr,
            getParameterTypes = nullptr, getModifiers = nullptr, methodModifiers = nullptr,
            fieldType = nullptr, isPrimitive = nullptr;

  /// Lets go of every reference the bridge holds and of the thread it attached.
  void Release();

  void OnMainThread() const {
    if (std::this_thread::get_id() != thread)
      throw BridgeError("the Android bridge is used from another thread than its engine's",
                        BridgeError::Kind::WrongThread);
  }

  // A pending Java exception becomes a BridgeError naming `what`.
  void Check(const std::string& what) {
    if (!env->ExceptionCheck()) return;
    jthrowable t = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "Java exception";
    BridgeError::Kind kind = BridgeError::Kind::Threw;
    if (t) {
      jclass tc = env->GetObjectClass(t);
      jmethodID ts = env->GetMethodID(tc, "toString", "()Ljava/lang/String;");
      if (ts) {
        auto s = static_cast<jstring>(env->CallObjectMethod(t, ts));
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (s) {
          text = Text(env, s);
          env->DeleteLocalRef(s);
        }
      } else {
        env->ExceptionClear();
      }
      env->DeleteLocalRef(tc);
      env->DeleteLocalRef(t);
    }
    // The VM's way of saying "there is no such class, method or field".
    for (const char* missing :
         {"java.lang.ClassNotFoundException", "java.lang.NoClassDefFoundError",
          "java.lang.NoSuchMethodError", "java.lang.NoSuchMethodException",
          "java.lang.NoSuchFieldError", "java.lang.NoSuchFieldException"})
      if (text.rfind(missing, 0) == 0) kind = BridgeError::Kind::Missing;
    throw BridgeError(what + ": " + text, kind);
  }

  jclass Global(const char* name) {
    jclass local = env->FindClass(name);
    Check(std::string("class ") + name);
    auto g = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return g;
  }

  JavaHandle Open(jobject local) {
    open.insert(local);
    ++*live;
    return HandleOf(local);
  }
  jobject Known(JavaHandle h, const char* what) const {
    jobject o = ObjectOf(h);
    if (!h || !open.count(o)) throw BridgeError(std::string("not an open ") + what + " handle");
    return o;
  }

  ClassEntry& EntryFor(jclass cls) {
    for (auto& e : entries)
      if (env->IsSameObject(e.global, cls)) return e;
    ClassEntry e;
    e.global = static_cast<jclass>(env->NewGlobalRef(cls));
    entries.push_back(std::move(e));
    return entries.back();
  }

  // Resolves `method` for these arguments: texts only by their signature; with an object among
  // them, through reflection on the public methods (parameters that accept each argument).
  jmethodID Resolve(jclass cls, ClassEntry& entry, const std::string& method,
                    const std::vector<JavaArg>& args, bool isStatic) {
    bool texts = true;
    for (auto& a : args) texts &= std::holds_alternative<std::string>(a);
    std::string sig = "(";
    for (size_t i = 0; i < args.size(); ++i) sig += texts ? "Ljava/lang/String;" : "?";
    sig += ")V";
    auto& cache = isStatic ? entry.statics : entry.methods;
    const std::string key = method + sig;
    if (texts) {
      auto it = cache.find(key);
      if (it != cache.end()) return it->second;
      jmethodID id = isStatic ? env->GetStaticMethodID(cls, method.c_str(), sig.c_str())
                              : env->GetMethodID(cls, method.c_str(), sig.c_str());
      if (!id) {
        env->ExceptionClear();
        throw BridgeError("no method " + method + sig, BridgeError::Kind::Missing);
      }
      cache[key] = id;
      return id;
    }
    // Every reflective call is checked before the next one: a pending exception must not reach
    // another JNI call.
    const std::string what = "method " + method;
    Local list(env, env->CallObjectMethod(cls, getMethods));
    Check("methods of a class");
    jmethodID found = nullptr;
    const jsize n = env->GetArrayLength(list.as<jobjectArray>());
    for (jsize i = 0; i < n && !found; ++i) {
      Local m(env, env->GetObjectArrayElement(list.as<jobjectArray>(), i));
      Check(what);
      Local name(env, env->CallObjectMethod(m.get(), getName));
      Check(what);
      const bool nameMatches = Text(env, name.as<jstring>()) == method;
      const jint modifiers = env->CallIntMethod(m.get(), methodModifiers);
      Check(what);
      if (!nameMatches || ((modifiers & 0x8) != 0) != isStatic) continue;
      Local params(env, env->CallObjectMethod(m.get(), getParameterTypes));
      Check(what);
      bool fits = env->GetArrayLength(params.as<jobjectArray>()) == static_cast<jsize>(args.size());
      for (size_t k = 0; fits && k < args.size(); ++k) {
        Local type(env, env->GetObjectArrayElement(params.as<jobjectArray>(), jsize(k)));
        Check(what);
        if (std::holds_alternative<std::string>(args[k])) {
          fits = env->IsAssignableFrom(stringClass, type.as<jclass>());
        } else {
          jobject arg = ObjectOf(std::get<JavaHandle>(args[k]));
          fits = !arg || env->IsInstanceOf(arg, type.as<jclass>());
        }
        Check(what);
      }
      if (fits) found = env->FromReflectedMethod(m.get());
      Check(what);
    }
    if (!found)
      throw BridgeError("no public method " + method + " takes these arguments",
                        BridgeError::Kind::Missing);
    return found;
  }

  // Builds the argument list; the strings made here go into `made` for release.
  std::vector<jvalue> Values(const std::vector<JavaArg>& args, std::vector<jobject>& made) {
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      if (auto* s = std::get_if<std::string>(&args[i])) {
        std::u16string u = Utf16(*s);
        jstring js = env->NewString(reinterpret_cast<const jchar*>(u.data()), jsize(u.size()));
        if (!js) {
          for (jobject o : made) env->DeleteLocalRef(o);
          made.clear();
          Check("a text argument");
          throw BridgeError("a text argument could not be made");
        }
        made.push_back(js);
        values[i].l = js;
      } else {
        const JavaHandle h = std::get<JavaHandle>(args[i]);
        values[i].l = h ? Known(h, "object") : nullptr;
      }
    }
    return values;
  }
};

JniBridge::JniBridge(JavaVM_* vm, Engine& engine) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.engine = &engine;
  m.live = &liveRefs_;
  m.thread = std::this_thread::get_id();
  if (!vm) throw BridgeError("no Java VM", BridgeError::Kind::Unavailable);
  m.vm = vm;
  void* env = nullptr;
  jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
  if (got == JNI_EDETACHED) {
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("ringfall-engine"), nullptr};
    got = vm->AttachCurrentThread(&env, &args);
    m.attachedHere = got == JNI_OK;
  }
  if (got != JNI_OK || !env)
    throw BridgeError("this thread cannot reach the Java VM", BridgeError::Kind::Unavailable);
  m.env = static_cast<JNIEnv*>(env);
  m.stringClass = m.Global("java/lang/String");
  m.classClass = m.Global("java/lang/Class");
  m.fieldClass = m.Global("java/lang/reflect/Field");
  m.methodClass = m.Global("java/lang/reflect/Method");
  JNIEnv* e = m.env;
  m.getField =
      e->GetMethodID(m.classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  m.getMethods = e->GetMethodID(m.classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
  m.isPrimitive = e->GetMethodID(m.classClass, "isPrimitive", "()Z");
  m.getName = e->GetMethodID(m.methodClass, "getName", "()Ljava/lang/String;");
  m.getParameterTypes = e->GetMethodID(m.methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
  m.methodModifiers = e->GetMethodID(m.methodClass, "getModifiers", "()I");
  m.getModifiers = e->GetMethodID(m.fieldClass, "getModifiers", "()I");
  m.fieldType = e->GetMethodID(m.fieldClass, "getType", "()Ljava/lang/Class;");
  try {
    m.Check("the reflection entries");
  } catch (...) {
    m.Release();
    throw;
  }

  // The player class's natives are normally registered when the library is loaded (JNI_OnLoad)
  // or the desktop VM starts; a VM that did neither gets them now, from this thread.
  const std::string registered = RegisterPlayer(vm, e);
  if (!registered.empty()) {
    m.Release();
    throw BridgeError(registered, BridgeError::Kind::Missing);
  }
  size_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    dropped = Attach(engine, this);
  }
  if (dropped)
    Log::Warning(std::to_string(dropped) + " calls the host made before the engine ran were " +
                 "dropped: at most " + std::to_string(kEarlyLimit) + " wait for it");
}

void JniBridge::Impl::Release() {
  if (!env) return;
  for (jobject o : open) env->DeleteLocalRef(o);
  open.clear();
  for (auto& [name, cls] : classes) env->DeleteGlobalRef(cls);
  classes.clear();
  for (auto& e : entries) env->DeleteGlobalRef(e.global);
  entries.clear();
  for (jclass* c : {&stringClass, &classClass, &fieldClass, &methodClass}) {
    if (*c) env->DeleteGlobalRef(*c);
    *c = nullptr;
  }
  // A thread the bridge attached leaves the VM with it; one the app attached stays.
  if (attachedHere) vm->DetachCurrentThread();
  attachedHere = false;
}

JniBridge::~JniBridge() {
  {
    std::lock_guard<std::mutex> lock(g_targetMutex);
    if (g_targetOwner == this) {
      g_target = nullptr;
      g_targetOwner = nullptr;
    }
  }
  Impl& m = *impl_;
  if (std::this_thread::get_id() != m.thread) return;  // references belong to that thread
  m.Release();
}

JavaHandle JniBridge::OpenClass(const std::string& javaName) {
  Impl& m = *impl_;
  m.OnMainThread();
  auto it = m.classes.find(javaName);
  if (it == m.classes.end()) {
    // Through the app's class loader, which finds the app's classes from any thread.
    const LoadedPlayer player = Player();
    const std::string what = "class " + javaName;
    jclass local = nullptr;
    if (player.vm == m.vm && player.loader) {
      std::u16string u = Utf16(javaName);
      Local name(m.env,
                 m.env->NewString(reinterpret_cast<const jchar*>(u.data()), jsize(u.size())));
      m.Check(what);
      local = static_cast<jclass>(m.env->CallObjectMethod(player.loader, player.loadClass,
                                                          name.get()));
    } else {
      local = m.env->FindClass(Slashed(javaName).c_str());
    }
    Local owned(m.env, local);
    m.Check(what);
    if (!local) throw BridgeError(what + " was not found", BridgeError::Kind::Missing);
    jclass global = static_cast<jclass>(m.env->NewGlobalRef(local));
    it = m.classes.emplace(javaName, global).first;
  }
  return m.Open(m.env->NewLocalRef(it->second));
}

JavaHandle JniBridge::GetStaticObjectField(JavaHandle javaClass, const std::string& field) {
  Impl& m = *impl_;
  m.OnMainThread();
  auto cls = static_cast<jclass>(m.Known(javaClass, "class"));
  Impl::ClassEntry& entry = m.EntryFor(cls);
  auto it = entry.fields.find(field);
  if (it == entry.fields.end()) {
    // The field's type is the host's: find it by name through reflection.
    // Each reflective call is checked before the next one.
    const std::string what = "static field " + field;
    std::u16string u = Utf16(field);
    Local name(m.env,
               m.env->NewString(reinterpret_cast<const jchar*>(u.data()), jsize(u.size())));
    m.Check(what);
    Local f(m.env, m.env->CallObjectMethod(cls, m.getField, name.get()));
    m.Check(what);
    const bool isStatic = (m.env->CallIntMethod(f.get(), m.getModifiers) & 0x8) != 0;
    m.Check(what);
    Local type(m.env, m.env->CallObjectMethod(f.get(), m.fieldType));
    m.Check(what);
    const bool primitive = m.env->CallBooleanMethod(type.get(), m.isPrimitive);
    m.Check(what);
    jfieldID id = isStatic && !primitive ? m.env->FromReflectedField(f.get()) : nullptr;
    m.Check(what);
    if (!id) throw BridgeError("field " + field + " is not a static object field");
    it = entry.fields.emplace(field, id).first;
  }
  jobject value = m.env->GetStaticObjectField(cls, it->second);
  m.Check("static field " + field);
  if (!value) throw BridgeError("static field " + field + " is null", BridgeError::Kind::Null);
  return m.Open(value);
}

void JniBridge::Call(JavaHandle object, const std::string& method,
                     const std::vector<JavaArg>& args) {
  Impl& m = *impl_;
  m.OnMainThread();
  jobject target = m.Known(object, "object");
  jclass cls = m.env->GetObjectClass(target);
  std::vector<jobject> made;
  try {
    jmethodID id = m.Resolve(cls, m.EntryFor(cls), method, args, false);
    std::vector<jvalue> values = m.Values(args, made);
    m.env->CallVoidMethodA(target, id, values.data());
  } catch (...) {
    for (jobject o : made) m.env->DeleteLocalRef(o);
    m.env->DeleteLocalRef(cls);
    throw;
  }
  for (jobject o : made) m.env->DeleteLocalRef(o);
  m.env->DeleteLocalRef(cls);
  m.Check(method);
}

void JniBridge::CallStatic(JavaHandle javaClass, const std::string& method,
                           const std::vector<JavaArg>& args) {
  Impl& m = *impl_;
  m.OnMainThread();
  auto cls = static_cast<jclass>(m.Known(javaClass, "class"));
  std::vector<jobject> made;
  try {
    jmethodID id = m.Resolve(cls, m.EntryFor(cls), method, args, true);
    std::vector<jvalue> values = m.Values(args, made);
    m.env->CallStaticVoidMethodA(cls, id, values.data());
  } catch (...) {
    for (jobject o : made) m.env->DeleteLocalRef(o);
    throw;
  }
  for (jobject o : made) m.env->DeleteLocalRef(o);
  m.Check(method);
}

std::string JniBridge::CallStaticText(JavaHandle javaClass, const std::string& method) {
  Impl& m = *impl_;
  m.OnMainThread();
  auto cls = static_cast<jclass>(m.Known(javaClass, "class"));
  jmethodID id = m.env->GetStaticMethodID(cls, method.c_str(), "()Ljava/lang/String;");
  m.Check("method " + method + "()String");
  auto s = static_cast<jstring>(m.env->CallStaticObjectMethod(cls, id));
  m.Check(method);
  std::string out = Text(m.env, s);
  if (s) m.env->DeleteLocalRef(s);
  return out;
}

void JniBridge::Release(JavaHandle handle) {
  if (!handle) return;
  Impl& m = *impl_;
  m.OnMainThread();
  jobject o = m.Known(handle, "bridge");
  m.open.erase(o);
  m.env->DeleteLocalRef(o);
  --liveRefs_;
}

// ----- The desktop VM -----

namespace {
std::mutex g_vmMutex;
JavaVM* g_vm = nullptr;
std::string g_vmClassPath;

// What the VM writes about the native code it checks, kept for TakeJavaVmWarnings(); everything
// it writes goes to standard error (never standard output, which a headless run's report owns).
std::mutex g_vmOutputMutex;
std::string g_vmOutput;

jint JNICALL VmOutput(FILE*, const char* format, va_list args) {
  char buffer[4096];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n <= 0) return n;
  const size_t len = std::min(static_cast<size_t>(n), sizeof buffer - 1);
  std::fwrite(buffer, 1, len, stderr);
  std::lock_guard<std::mutex> lock(g_vmOutputMutex);
  if (g_vmOutput.size() < (1u << 20)) g_vmOutput.append(buffer, len);
  return n;
}
}  // namespace

JavaVM_* LoadedJavaVm() { return Player().vm; }

std::vector<std::string> TakeJavaVmWarnings() {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(g_vmOutputMutex);
    text.swap(g_vmOutput);
  }
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find("WARNING") != std::string::npos || line.find("FATAL") != std::string::npos)
      out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

JavaVM_* StartDesktopJavaVm(const std::string& classPath, std::string& error, bool checkJni) {
  std::lock_guard<std::mutex> lock(g_vmMutex);
  if (g_vm) {
    if (classPath != g_vmClassPath)
      error = "the Java VM already runs with another class path (" + g_vmClassPath + ")";
    return g_vm;
  }
  std::vector<std::filesystem::path> homes;
  if (const char* home = std::getenv("JAVA_HOME"); home && *home) homes.emplace_back(home);
  homes.emplace_back("/usr/lib/jvm/default-java");
#ifdef RINGFALL_JDK_HOME
  homes.emplace_back(RINGFALL_JDK_HOME);
#endif
  void* lib = nullptr;
  std::string tried;
  for (auto& home : homes) {
    auto path = home / "lib" / "server" / "libjvm.so";
    tried += (tried.empty() ? "" : ", ") + path.string();
    lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (lib) break;
  }
  if (!lib) {
    error = "no Java VM found (tried " + tried + "); install a JDK or set JAVA_HOME";
    return nullptr;
  }
  using Create = jint(JNICALL*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<Create>(::dlsym(lib, "JNI_CreateJavaVM"));
  if (!create) {
    error = "the Java VM library has no JNI_CreateJavaVM";
    return nullptr;
  }
  std::string cp = "-Djava.class.path=" + classPath;
  std::vector<std::string> texts = {cp,
                                    // Our process keeps its own handling of ^C and friends.
                                    "-Xrs", "-Djava.awt.headless=true", "-XX:+UseSerialGC",
                                    "-XX:TieredStopAtLevel=1", "-Xmx128m"};
  if (checkJni) texts.push_back("-Xcheck:jni");
  texts.push_back("vfprintf");
  std::vector<JavaVMOption> options(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    options[i].optionString = texts[i].data();
    options[i].extraInfo = nullptr;
  }
  options.back().extraInfo = reinterpret_cast<void*>(&VmOutput);
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  void* env = nullptr;
  if (create(&vm, &env, &args) != JNI_OK || !vm) {
    error = "the Java VM did not start";
    return nullptr;
  }
  // As JNI_OnLoad does on a phone: the player class's natives and the app's class loader, from
  // the thread that started the VM. A class path without the player class is told by the bridge.
  RegisterPlayer(vm, static_cast<JNIEnv*>(env));
  g_vm = vm;
  g_vmClassPath = classPath;
  return vm;
}

}  // namespace engine

// On a phone the app's System.loadLibrary runs this on a thread of the app, whose class loader
// finds the app's classes: the player class's natives are registered here, so the app may call
// them (a reply, a cover, a lifecycle event) before the engine exists, and the loader is kept for
// the engine's thread. An app that links the engine into its own library keeps this symbol
// (see host/README.md).
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  void* env = nullptr;
  if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK || !env) return JNI_ERR;
  if (!engine::RegisterPlayer(vm, static_cast<JNIEnv*>(env)).empty()) return JNI_ERR;
  return JNI_VERSION_1_6;
}
