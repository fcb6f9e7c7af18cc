/*
 * Reads a species file into classes, compiles them, writes them back and makes agents of them. A
 * read goes through the species record, the graphics record and then the marks and classes, and
 * compiles when the last class is in. The dictionaries hold plain pointers for look-up by name,
 * while the owning vectors keep each object alive even after its entry is replaced or removed.
 * Agents come from factories that must be registered under the system class name before
 * createAgent is called. Pieces of the second edition are refused, with file and line, in a
 * species that does not ask for it.
 */
#include "kernel/species.h"

#include <algorithm>
#include <map>

#include "display/images.h"
#include "kernel/agent.h"
#include "kernel/secondedition.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

std::unique_ptr<TSpecies> species;

namespace {

// The map is built at the first call, so a kind can be registered during static initialization in
// whatever order the source files are initialized.
std::map<std::string, TAgentFactory>& agentKinds() {
    static std::map<std::string, TAgentFactory> kinds;
    return kinds;
}

// The sort is stable: names that compareText holds equal keep the order in which they came in.
void sortNames(TStringList& names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
}

// The line of `file` (from `firstLine` to `lastLine`) that holds the normalized text `needle`;
// `lastLine` when none does.
int lineHolding(const TTextReader& file, int firstLine, int lastLine, const std::string& needle) {
    // Walks the whole text from its start, since only line numbers are known here and not where
    // the lines begin. Lines count from 1.
    const std::string& text = file.text();
    size_t start = 0;
    for (int number = 1; number <= lastLine && start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Each line is normalized by itself, so a needle that the file spreads over two lines
        // matches neither, and the answer falls back to `lastLine`.
        if (number >= firstLine && normalizeBlanks(std::string_view(text).substr(start, end - start)).find(needle) !=
                                       std::string::npos) {
            return number;
        }
        start = end + 1;
    }
    return lastLine;
}

// The first primitive text of a group that cannot be read, normalized.
std::string offendingPrimitive(const TStringList& tokens) {
    // A keyword needs a text after it, hence the bound i + 1: a last token is not looked at as a
    // keyword.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] != "do" && tokens[i] != "repeat" && tokens[i] != "stop") continue;
        // A fresh primitive for each trial, so that nothing of an earlier parse carries over. The
        // result is thrown away; only whether the parse throws counts.
        TPrimitive scratch;
        try {
            scratch.parsePrimitive(tokens[i + 1]);
        } catch (const EInOutError&) {
            return normalizeBlanks(tokens[i + 1]);
        }
    }
    return {};
}

// A piece of the second edition in a species that does not ask for it.
[[noreturn]] void refuseSecondEdition(const TTextReader& file, int line, const std::string& what) {
    throw EInOutError(file.name(), line,
                      "\"" + what +
                          "\" belongs to the second edition of the species language, which this species does not ask "
                          "for (\"edition 2\" in its species record)");
}

// The first second-edition primitive of a group of primitives: its text as written (normalized), and as the
// species writes it; both "" when there is none.
std::pair<std::string, std::string> secondEditionPrimitive(const TStringList& tokens) {
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] != "do" && tokens[i] != "repeat" && tokens[i] != "stop") continue;
        std::string text = normalizeBlanks(tokens[i + 1]);
        // The name before "(" decides, by its place in the order of kinds: those from
        // firstSecondEditionKind on belong to the second edition. A new kind of the first edition
        // therefore has to be placed before that mark.
        if (primitiveIndex(trimSeparators(textBefore(text, "("))) < firstSecondEditionKind) continue;
        TPrimitive primitive;
        primitive.parsePrimitive(text);
        // The written text serves to find the line in the file, the canonical one to name the
        // primitive in the message.
        return {text, primitive.primitiveText()};
    }
    return {};
}

// The first second-edition term of a stimulus's expressions, "" when there is none.
std::string secondEditionTermOf(const TStimDescriptor& stimulus) {
    // The casts give the four pointers one type, which the braced list needs. Their order decides
    // which term is reported when several expressions hold one: value, if, then, else.
    for (const TTree* tree : {static_cast<const TTree*>(stimulus.valueTree.get()),
                              static_cast<const TTree*>(stimulus.ifTree.get()),
                              static_cast<const TTree*>(stimulus.thenTree.get()),
                              static_cast<const TTree*>(stimulus.elseTree.get())}) {
        // An expression the stimulus does not have is a null tree.
        if (tree == nullptr) continue;
        std::string term = secondEditionTerm(*tree);
        if (!term.empty()) return term;
    }
    return {};
}

}  // namespace

// A second registration for the same system class replaces the first factory.
void registerAgentKind(const std::string& systemClass, TAgentFactory factory) {
    agentKinds()[systemClass] = std::move(factory);
}

// --- TClassDescriptor ---------------------------------------------------------------------------

TClassDescriptor::TClassDescriptor(std::string name, std::string system, std::string type, TClassDescriptor* parent)
    : name(std::move(name)), system(std::move(system)), type(std::move(type)) {
    if (parent != nullptr) {
        inheritFrom(parent);
    } else if (defaultStimulus != nullptr) {
        // Filed by name but not put in ownedStimuli, since the default stimulus is shared by
        // classes and must not be deleted with one of them.
        stimuli.atKeyPut(defaultStimulus->name, defaultStimulus);
    }
    // Runs after the inheritance, so that a built-in variable that came from the parent stays the
    // shared descriptor instead of being covered by a new one with default facets.
    for (const std::string& variable : TSpecies::builtinVariables(this->system)) {
        if (variables.atKey(variable) == nullptr) addVariable(variable);
    }
}

TClassDescriptor::~TClassDescriptor() = default;

// Replaces the three dictionaries only; name, system, type, next and gives stay as they are. What
// the class had created before remains in its owning vectors. `newParent` must not be null and has
// to outlive this class, which points to its descriptors from here on.
void TClassDescriptor::inheritFrom(TClassDescriptor* newParent) {
    parent = newParent;
    variables.clear();
    stimuli.clear();
    tasks.clear();
    for (const auto& [key, descriptor] : newParent->variables) variables.atKeyPut(key, descriptor);
    for (const auto& [key, descriptor] : newParent->stimuli) stimuli.atKeyPut(key, descriptor);
    for (const auto& [key, task] : newParent->tasks) {
        // Variables and stimuli are shared, but each heir gets its own tasks, so the copies are
        // owned here.
        ownedTasks.push_back(task->copyTask());
        tasks.atKeyPut(key, ownedTasks.back().get());
    }
}

void TClassDescriptor::readHeader(const TStringList& tokens, const TDictionary<TClassDescriptor>& known) {
    scanKeyValues(tokens, [&](const std::string& key, const std::string& value) {
        if (key == "system") {
            system = value;
        } else if (key == "type") {
            type = value;
        } else if (key == "next") {
            next = value;
        } else if (key == "gives") {
            gives = value;
        } else if (key == "memory") {
            // Out-of-range lengths are pulled to the nearest bound: -3 becomes 0.
            memoryLength = std::clamp(textToInt(value), 0, maxMemoryLength);
        } else if (key == "extends") {
            if (TClassDescriptor* found = known.atKey(value)) {
                // Also drops the default stimulus that the constructor filed for a class without a
                // parent; the parent's stimuli take its place.
                inheritFrom(found);
            } else {
                debugLog("Class " + name + " extends " + value + ", which is no known class: read without a parent");
            }
        }
    });
}

void TClassDescriptor::readBody(TTextReader& file) {
    std::string line;
    while (file.readLine(line)) {
        std::string keyword = keywordOf(line);
        if (keyword == "endclass") break;
        // Taken before recordBody, which is given the file and may read past the line on which the
        // record starts.
        const int recordLine = file.lineNumber();
        if (keyword == "var") {
            TVarDescriptor* variable = addVariable(recordName(line));
            variable->readFrom(recordBody(line, file));
        } else if (keyword == "stim") {
            TStimDescriptor* stimulus = addStimulus(recordName(line));
            stimulus->readFrom(recordBody(line, file));
            stimulus->readValuesFrom(readGroupTokens(file));
            if (!secondEdition) {
                std::string term = secondEditionTermOf(*stimulus);
                if (!term.empty()) {
                    // Searches for the term only up to its bracket, "memory[" for "memory[x]", so
                    // that the way the file spells what is inside the brackets does not matter.
                    refuseSecondEdition(file, lineHolding(file, recordLine, file.lineNumber(), textBefore(term, "[") + "["),
                                        term);
                }
            }
        } else if (keyword == "task") {
            TTask* task = addTask(recordName(line));
            TStringList attributes = recordBody(line, file);
            if (!secondEdition) {
                // The attributes are checked before the task takes them in, so that a refused key
                // leaves no trace in the task.
                std::string key = secondEditionTaskKey(attributes);
                if (!key.empty()) refuseSecondEdition(file, recordLine, key);
            }
            task->readTaskAttributes(attributes);
            // The search for a bad primitive starts at the line where the attributes ended,
            // because the group may open on that same line.
            int firstLine = file.lineNumber();
            TStringList primitives = readGroupTokens(file);
            if (!secondEdition) {
                auto [written, canonical] = secondEditionPrimitive(primitives);
                if (!written.empty()) {
                    refuseSecondEdition(file, lineHolding(file, firstLine, file.lineNumber(), written), canonical);
                }
            }
            try {
                task->readPrimitives(primitives);
            } catch (const EInOutError& error) {
                // An error that already names a file passes unchanged. One without a file comes
                // from parsing bare tokens, which know no position; the tokens are then tried one
                // by one to find the culprit and its line.
                if (!error.file.empty()) throw;
                int lastLine = file.lineNumber();
                throw EInOutError(file.name(), lineHolding(file, firstLine, lastLine, offendingPrimitive(primitives)),
                                  error.message);
            }
        }
    }
}

// Empty links and a memory of 0 are left out, which a later read takes as the defaults. The
// dictionaries also hold inherited entries, so these are written along with the class's own; when
// read back, they become descriptors the class itself owns. The section lines are for human
// readers: readBody acts on "var", "stim", "task" and the end line alone.
void TClassDescriptor::printOn(TTextWriter& file) const {
    file.writeLine("--- Definition of " + name + " class    ---");
    std::string header = "class " + name + " {system " + system + " type " + type + " ";
    if (parent != nullptr) header += " extends " + parent->name + " ";
    if (!next.empty()) header += " next " + next + " ";
    if (!gives.empty()) header += " gives " + gives + " ";
    if (memoryLength > 0) header += " memory " + std::to_string(memoryLength) + " ";
    file.writeLine(header + "}");
    file.writeLine("--- Definition of " + name + " variables ---");
    for (const auto& [key, variable] : variables) variable->printOn(file);
    file.writeLine("--- Definition of " + name + " stimuli   ---");
    for (const auto& [key, stimulus] : stimuli) stimulus->printOn(file);
    file.writeLine("--- Definition of " + name + " tasks     ---");
    for (const auto& [key, task] : tasks) task->writeTask(file, true);
    file.writeLine();
    file.writeLine("endClass " + name);
}

// In an heir this covers the inherited variable of that name without touching the ancestor's
// descriptor, as only this class's dictionary entry changes.
TVarDescriptor* TClassDescriptor::addVariable(const std::string& variableName) {
    ownedVariables.push_back(std::make_unique<TVarDescriptor>(variableName));
    variables.atKeyPut(variableName, ownedVariables.back().get());
    return ownedVariables.back().get();
}

TStimDescriptor* TClassDescriptor::addStimulus(const std::string& stimulusName) {
    ownedStimuli.push_back(std::make_unique<TStimDescriptor>(stimulusName));
    stimuli.atKeyPut(stimulusName, ownedStimuli.back().get());
    return ownedStimuli.back().get();
}

TTask* TClassDescriptor::addTask(const std::string& taskName) {
    ownedTasks.push_back(std::make_unique<TTask>(taskName, 0.0f, 0.0f));
    tasks.atKeyPut(taskName, ownedTasks.back().get());
    return ownedTasks.back().get();
}

// Only the entry goes. If the descriptor was inherited, the ancestor and its other heirs keep
// theirs.
void TClassDescriptor::removeVariable(const std::string& variableName) { variables.removeKey(variableName); }

void TClassDescriptor::removeStimulus(const std::string& stimulusName) { stimuli.removeKey(stimulusName); }

void TClassDescriptor::removeTask(const std::string& taskName) { tasks.removeKey(taskName); }

// --- TSpecies -------------------------------------------------------------------------------------

TSpecies::TSpecies() : images(std::make_unique<TImagesDescriptor>()) { readKernel(); }

// Defined here, where display/images.h is included: the header only declares TImagesDescriptor,
// and unique_ptr needs the full type to delete it.
TSpecies::~TSpecies() = default;

// The kernel goes through the same readFrom as a user's species. Both callers start with no
// classes, so the loop marks the kernel's classes and no others; a class read later stays
// writable, even one that replaces a kernel class by name.
void TSpecies::readKernel() {
    TTextReader kernel = TTextReader::open(programPath("PRIVATE\\kernel.spc"));
    readFrom(kernel);
    for (const auto& [key, classDescriptor] : classes) classDescriptor->readOnly = true;
}

void TSpecies::releaseClasses() {
    // The dictionary is emptied first, so that it does not hold pointers to deleted classes.
    // Pointers kept elsewhere to classes or their descriptors end here.
    classes.clear();
    ownedClasses.clear();
}

void TSpecies::reset() {
    releaseClasses();
    name.clear();
    // Set back by hand because readFrom changes it only when the record has the key; edition and
    // marks are reset by readFrom itself.
    polygyny = false;
    images = std::make_unique<TImagesDescriptor>();
    readKernel();
}

void TSpecies::readFrom(TTextReader& file) {
    // A file in which the species record cannot be found as a line of its own holds no species: reading on
    // would give the kernel's classes alone without a word.
    auto refuse = [&file] {
        throw EInOutError(file.name(), "holds no species: no \"species\" record was found" + file.formHint());
    };
    // Comes before anything is changed, so a file refused here leaves the species as it was.
    if (file.hasCrOnlyLineEnds()) refuse();
    std::string line;
    bool found = false;
    while (!found && file.readLine(line)) {
        if (keywordOf(line) != "species") continue;
        found = true;
        name = recordName(line);
        const int speciesLine = file.lineNumber();
        // A record without an "edition" key means the first edition, so the value of an earlier
        // read, such as the kernel's, must not linger.
        edition = firstEdition;
        markDeclarations.clear();
        scanKeyValues(recordBody(line, file), [&](const std::string& key, const std::string& value) {
            if (key == "polygyny") polygyny = value == "true";
            if (key == "edition") {
                edition = textToInt(value);
                // "edition 3" is refused at the line of the species record, before a class is read
                // under rules this program does not know.
                if (edition != firstEdition && edition != secondEditionNumber) {
                    throw EInOutError(file.name(), speciesLine,
                                      "the species asks for edition " + value +
                                          " of the species language; this program reads editions 1 and 2");
                }
            }
        });
    }
    if (!found) refuse();
    // Goes on from where the species record ended and passes over lines until the graphics record,
    // which therefore has to stand before the marks and classes.
    while (file.readLine(line)) {
        if (keywordOf(line) != "graphics") continue;
        const int graphicsLine = file.lineNumber();
        try {
            images->imageFile = recordName(line);
            images->readGraphicsRecord(recordBody(line, file));
            images->readImageCounts(readGroupTokens(file));
            images->loadImages();
        } catch (const EInOutError& error) {
            // A picture file that cannot be read, or an image size that cannot be one, is reported at the
            // graphics record that names it.
            if (error.line > 0) throw;
            throw EInOutError(file.name(), graphicsLine, error.what());
        }
        break;
    }
    while (file.readLine(line)) {
        // The end line must match to the letter; without it the end of the file ends the species.
        if (line == "//End Species") break;
        if (keywordOf(line) == "mark") {
            if (edition < secondEditionNumber) refuseSecondEdition(file, file.lineNumber(), "mark " + recordName(line));
            TMarkDeclaration declaration;
            declaration.name = recordName(line);
            declaration.readFrom(recordBody(line, file));
            auto same = std::find_if(markDeclarations.begin(), markDeclarations.end(),
                                     [&](const TMarkDeclaration& d) { return sameText(d.name, declaration.name); });
            if (same != markDeclarations.end()) {
                *same = declaration;
            } else {
                markDeclarations.push_back(declaration);
            }
            continue;
        }
        if (keywordOf(line) != "class" || file.eof()) continue;
        // Starts without system, type or parent, which the header supplies. The species owns the
        // class from here on, even if the read fails.
        ownedClasses.push_back(std::make_unique<TClassDescriptor>(recordName(line), "", "", nullptr));
        TClassDescriptor* classDescriptor = ownedClasses.back().get();
        const int headerLine = file.lineNumber();
        TStringList header = recordBody(line, file);
        if (edition < secondEditionNumber) {
            std::string key = secondEditionClassKey(header);
            if (!key.empty()) refuseSecondEdition(file, headerLine, key);
        }
        // Must be set before readBody, which consults it to decide whether second-edition pieces
        // are refused.
        classDescriptor->secondEdition = edition >= secondEditionNumber;
        // The class is not yet in `classes`, so "extends" finds only classes read earlier. It may
        // thus extend an earlier class of its own name, such as the kernel's, which it then
        // replaces in the dictionary.
        classDescriptor->readHeader(header, classes);
        try {
            classDescriptor->readBody(file);
        } catch (const EInOutError&) {
            // Since the error leaves readFrom, compileAll is not reached for this read.
            classes.atKeyPut(classDescriptor->name, classDescriptor);  // what was read before the error stays
            throw;
        }
        classes.atKeyPut(classDescriptor->name, classDescriptor);
    }
    // Takes in the kernel's classes too, so they are compiled again under the edition of the
    // species just read.
    compileAll();
}

// Keeps the order readFrom relies on: species record, graphics, marks, classes. The edition is
// written only from the second on, since a record without one reads as the first.
void TSpecies::writeOn(TTextWriter& file) const {
    file.writeLine();
    std::string record = "species " + name + " {polygyny " + (polygyny ? "true" : "false");
    if (edition >= secondEditionNumber) record += " edition " + std::to_string(edition);
    file.writeLine(record + "}");
    images->fileOutGraphics(file, userTypes());
    if (edition >= secondEditionNumber) {
        for (const TMarkDeclaration& declaration : markDeclarations) declaration.printOn(file);
    }
    for (const auto& [key, classDescriptor] : classes) {
        if (!classDescriptor->readOnly) classDescriptor->printOn(file);
    }
}

void TSpecies::compileAll() {
    for (const auto& [key, classDescriptor] : classes) {
        // Tells the compile step which class it works for. A stimulus shared through inheritance
        // is compiled once for each class that holds it.
        compilingClass = classDescriptor;
        for (const auto& [stimulusName, stimulus] : classDescriptor->stimuli) stimulus->compileTrees();
        // Runs when all stimuli of the class have their trees compiled.
        prepareSecondEdition(*classDescriptor, edition >= secondEditionNumber);
    }
    compilingClass = nullptr;
}

TClassDescriptor* TSpecies::addClass(const std::string& className, const std::string& system,
                                     const std::string& type, const std::string& next, const std::string& gives,
                                     TClassDescriptor* parent) {
    // The species keeps ownership; the returned pointer holds until the classes are released.
    // `parent` may be null, and a class already filed under the name loses its entry but stays
    // alive for its heirs.
    ownedClasses.push_back(std::make_unique<TClassDescriptor>(className, system, type, parent));
    TClassDescriptor* classDescriptor = ownedClasses.back().get();
    classDescriptor->secondEdition = edition >= secondEditionNumber;
    classDescriptor->next = next;
    classDescriptor->gives = gives;
    classes.atKeyPut(className, classDescriptor);
    return classDescriptor;
}

// The "next" and "gives" values that name the class are left as they stand.
void TSpecies::removeClass(const std::string& className) { classes.removeKey(className); }

void TSpecies::renameClass(const std::string& oldName, const std::string& newName) {
    TClassDescriptor* renamed = classes.atKey(oldName);
    // An unknown name changes nothing.
    if (renamed == nullptr) return;
    classes.removeKey(oldName);
    classes.atKeyPut(newName, renamed);
    // The class is already back under its new name, so the loop reaches it too: one that gives
    // birth to its own class has its own "gives" renamed. Heirs need no change, because they hold
    // their parent as a pointer and printOn takes the name from there.
    for (const auto& [key, classDescriptor] : classes) {
        if (classDescriptor->next == oldName) classDescriptor->next = newName;
        if (classDescriptor->gives == oldName) classDescriptor->gives = newName;
    }
    // Comes last because `oldName` may be a reference to this very string; changed earlier, the
    // comparisons above would look for the new name.
    renamed->name = newName;
}

TAgentPtr TSpecies::createAgent(const std::string& className, int32_t n) {
    TClassDescriptor* classDescriptor = classes.atKey(className);
    if (classDescriptor == nullptr) {
        debugLogOnce("createAgent class " + className, "No agent made: the species has no class " + className);
        return {};
    }
    auto kind = agentKinds().find(classDescriptor->system);
    // An empty factory counts as none, since calling an empty std::function throws.
    if (kind == agentKinds().end() || !kind->second) {
        debugLogOnce("createAgent system " + classDescriptor->system,
                     "No agent made of class " + className + ": no agent kind \"" + classDescriptor->system + "\"");
        return {};
    }
    return kind->second(*classDescriptor, n);
}

// One entry for each class in dictionary order, so a type that several classes share appears
// several times.
TStringList TSpecies::allTypes() const {
    TStringList types;
    for (const auto& [key, classDescriptor] : classes) types.push_back(classDescriptor->type);
    return types;
}

TStringList TSpecies::userTypes() const {
    TStringList types;
    for (const auto& [key, classDescriptor] : classes) {
        if (!classDescriptor->readOnly) types.push_back(classDescriptor->type);
    }
    // Sorted by type, as the dictionary's order follows the class names.
    sortNames(types);
    return types;
}

TStringList TSpecies::classNamesForDisplay() const {
    TStringList names;
    for (const auto& [key, classDescriptor] : classes) {
        // The suffix is for display only: a marked name is no longer a key of `classes`.
        names.push_back(classDescriptor->readOnly ? key + " (read-only)" : key);
    }
    return names;
}

// Inherited stimuli are listed for each heir as well, so a name can appear more than once.
TStringList TSpecies::externalStimulusNames() const {
    TStringList names;
    for (const auto& [key, classDescriptor] : classes) {
        for (const auto& [stimulusName, stimulus] : classDescriptor->stimuli) {
            if (!stimulus->internal) names.push_back(stimulusName);
        }
    }
    return names;
}

// Some primitives aim at a type of agent, others at a stimulus that can be sensed outside the
// agent; a primitive not named here gets an empty list.
TStringList TSpecies::targetsFor(const std::string& primitive) const {
    if (primitive == "cure" || primitive == "eat" || primitive == "kill") return allTypes();
    if (primitive == "follow" || primitive == "carry" || primitive == "carryOne") return externalStimulusNames();
    return {};
}

const TStringList& TSpecies::systemClassNames() {
    static const TStringList names = {"TMovingAgent", "TReproductiveAgent", "TBroodAgent", "TPassiveAgent", "TFood"};
    return names;
}

// The lists build on each other: "TFood" and "TBroodAgent" have three variables, "TMovingAgent"
// adds one for four, "TReproductiveAgent" another for five. "TPassiveAgent" and unknown names get
// none.
TStringList TSpecies::builtinVariables(const std::string& system) {
    TStringList variables;
    if (system == "TFood" || system == "TBroodAgent" || system == "TMovingAgent" || system == "TReproductiveAgent") {
        variables = {"foodLevel", "cureLevel", "lifeTime"};
    }
    if (system == "TMovingAgent" || system == "TReproductiveAgent") variables.push_back("carryingCapacity");
    if (system == "TReproductiveAgent") variables.push_back("reproducingInterval");
    return variables;
}

// Same tiers as the built-in variables: five primitives, ten for "TMovingAgent", eleven for
// "TReproductiveAgent", none for "TPassiveAgent". Sorted at the end because the tiers are appended
// one after another.
TStringList TSpecies::primitivesFor(const std::string& system) {
    TStringList primitives;
    if (system == "TFood" || system == "TBroodAgent" || system == "TMovingAgent" || system == "TReproductiveAgent") {
        primitives = {"cure", "eat", "feed", "kill", "mature"};
    }
    if (system == "TMovingAgent" || system == "TReproductiveAgent") {
        primitives.insert(primitives.end(), {"carry", "carryOne", "follow", "move", "putDown"});
    }
    if (system == "TReproductiveAgent") primitives.push_back("reproduce");
    sortNames(primitives);
    return primitives;
}
