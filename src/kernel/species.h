#pragma once
// The species: its agent classes, each bound to one of the five built-in agent kinds and holding its
// variables, stimuli and tasks; inheritance between classes; the species file; the factory that makes
// agents of a class.
//
// Ownership: the species owns its classes (also those replaced in its dictionary by a later class of
// the same name, since derived classes may still refer to them) and its image table. A class owns the
// descriptors it created itself and all its tasks; descriptors inherited through "extends" are shared
// with the ancestor that created them; defaultStimulus belongs to no class.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/agentptr.h"
#include "kernel/marks.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/dictionary.h"
#include "text/strutils.h"

class TImagesDescriptor;
class TTextReader;
class TTextWriter;

class TClassDescriptor {
public:
    // With a parent: the parent's variable and stimulus descriptors (shared) and copies of its tasks;
    // without one: the stimulus "default". Then a descriptor with default facets for every built-in
    // variable of the system class that is not there yet.
    TClassDescriptor(std::string name, std::string system, std::string type, TClassDescriptor* parent);
    TClassDescriptor(const TClassDescriptor&) = delete;
    TClassDescriptor& operator=(const TClassDescriptor&) = delete;
    ~TClassDescriptor();

    std::string name;
    std::string system;  // one of TSpecies::systemClassNames()
    std::string type;
    std::string next;    // the class an agent of this class matures into; may be empty
    std::string gives;   // the class of its offspring; may be empty
    TClassDescriptor* parent = nullptr;
    TDictionary<TVarDescriptor> variables;
    TDictionary<TStimDescriptor> stimuli;
    TDictionary<TTask> tasks;
    bool readOnly = false;
    // The second edition: whether the class belongs to a species of it (its agents follow its rules), the cycles
    // its agents remember (the header key "memory", 0 to maxMemoryLength), and the types they remember: those of
    // the "memory[...]" terms of its stimuli and primitives, in the order first met.
    bool secondEdition = false;
    int32_t memoryLength = 0;
    TStringList rememberedTypes;

    // The header body: "system", "type", "next", "gives", "extends" (looked up in `known`). An
    // "extends" naming no known class leaves the class without a parent and notes it in debug.txt.
    void readHeader(const TStringList& tokens, const TDictionary<TClassDescriptor>& known);
    // The "var", "stim" and "task" records up to the line "endClass ...".
    void readBody(TTextReader& file);
    // The class block of the species file, from its first section line to "endClass NAME".
    void printOn(TTextWriter& file) const;

    // A descriptor or task with defaults under that name (replacing the entry of that name).
    TVarDescriptor* addVariable(const std::string& variableName);
    TStimDescriptor* addStimulus(const std::string& stimulusName);
    TTask* addTask(const std::string& taskName);
    // Take the entry of that name out of the class. What the class created stays alive until the class
    // is released, since heirs and agents may still refer to it.
    void removeVariable(const std::string& variableName);
    void removeStimulus(const std::string& stimulusName);
    void removeTask(const std::string& taskName);

    // Takes the parent's descriptors (shared) and copies of its tasks in place of the class's own.
    void inheritFrom(TClassDescriptor* newParent);

private:
    // Everything the class created; entries replaced in the dictionaries stay here until the class is
    // released, since other classes or agents may still refer to them.
    std::vector<std::unique_ptr<TVarDescriptor>> ownedVariables;
    std::vector<std::unique_ptr<TStimDescriptor>> ownedStimuli;
    std::vector<std::unique_ptr<TTask>> ownedTasks;
};

using TAgentFactory = std::function<TAgentPtr(TClassDescriptor& classDescriptor, int32_t n)>;
// Plugs an agent kind into TSpecies::createAgent: classes whose system class is `systemClass` get
// their agents from `factory`.
void registerAgentKind(const std::string& systemClass, TAgentFactory factory);

class TSpecies {
public:
    // Reads the kernel species (programPath("PRIVATE\\kernel.spc")) and marks its classes read-only;
    // an EInOutError when the kernel cannot be read.
    TSpecies();
    TSpecies(const TSpecies&) = delete;
    TSpecies& operator=(const TSpecies&) = delete;
    ~TSpecies();

    std::string name;
    bool polygyny = false;
    // The edition of the language the species asks for ("edition 2" in its species record), and the marks it
    // declares ("mark" records, second edition only).
    int32_t edition = 1;
    std::vector<TMarkDeclaration> markDeclarations;
    TDictionary<TClassDescriptor> classes;
    std::unique_ptr<TImagesDescriptor> images;

    // Back to the kernel-only state: every class released, the kernel read again.
    void reset();

    // The species file: the "species" record, the graphics section, the classes; then the compile
    // step. An EInOutError (naming the file and the line) aborts the read; the classes read before it
    // stay.
    void readFrom(TTextReader& file);
    // The species file of the classes that are not read-only.
    void writeOn(TTextWriter& file) const;
    // Compiles every stimulus descriptor of every class, in name order, for its class.
    void compileAll();

    TClassDescriptor* addClass(const std::string& className, const std::string& system, const std::string& type,
                               const std::string& next, const std::string& gives, TClassDescriptor* parent);
    // Takes the class out of the species' dictionary; it stays alive with the species, since heirs and
    // agents may still refer to it.
    void removeClass(const std::string& className);
    // Files the class under its new name and renames the "next" and "gives" values that named it
    // (compared exactly) in every class.
    void renameClass(const std::string& oldName, const std::string& newName);
    // An agent of the class, made by the factory of its system class; none when the species has no
    // such class or its system class has no factory.
    TAgentPtr createAgent(const std::string& className, int32_t n);

    TStringList allTypes() const;
    TStringList userTypes() const;
    TStringList classNamesForDisplay() const;
    TStringList externalStimulusNames() const;
    TStringList targetsFor(const std::string& primitive) const;

    // "TMovingAgent", "TReproductiveAgent", "TBroodAgent", "TPassiveAgent", "TFood".
    static const TStringList& systemClassNames();
    static TStringList builtinVariables(const std::string& system);
    static TStringList primitivesFor(const std::string& system);

private:
    void readKernel();
    void releaseClasses();
    std::vector<std::unique_ptr<TClassDescriptor>> ownedClasses;
};

// The species in use.
extern std::unique_ptr<TSpecies> species;
