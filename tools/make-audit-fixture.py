#!/usr/bin/env python3
"""Writes a test audit file and its class mappings in the domain JSON form
the portal server sends: one entity object per entity, "$typename" without
the leading T, "$id" numbered depth first from 1, "$selfcontained" on the
top object, back references {"$ref": n} for entities met again, compact
output with "/" escaped and characters beyond ASCII written unchanged.

  make-audit-fixture.py --out DIR [--large N] [--variant NAME]
  make-audit-fixture.py --all DIR [--large N]
  make-audit-fixture.py --self-test
  make-audit-fixture.py --project FILE

DIR receives audit-file.json (an IBF_File document), class-mappings.json
(an IBF_AreaItemClassMappingModule document) and catalog/, the catalog as
the catalog download extracts it: searchIndex.csv (five fields a line:
search text, class identifier, item id, a number, caption; texts quoted
where they hold commas or quotes, a double quote inside a text written
">><<") and one CSV file per class whose lines hold the item id, four
fields and the item's domain JSON. The standard file: client
ACME, three utilities, two areas, items of the classes Ductless, Window and
Pump and one of the unmapped class Gadget, a program with simple and dual
lookup tables (one table listed twice) and value lists, global properties.
--large N adds N items of the class Bulk50, which maps 50 properties
(0 to 100,000: each item takes about 45 KB of memory while the file is
written; any other count is refused).
Variants that make the import fail or take its lenient paths:
duplicate-areas, bad-lookup-json, bad-value-lists,
no-client-building-program. --all DIR writes the standard file to
DIR/standard and each variant to DIR/<variant>. The output depends on the
arguments only.

--project FILE writes a small project file (".vornproj") of the standard
file's Ductless item, as the IDE opens it: its values, the file's values,
the dual lookup table, the value lists and an example script with
Calculate (a loop over the item's units), HandleState and IsComplete.
"""
import argparse
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

VARIANTS = ("duplicate-areas", "bad-lookup-json", "bad-value-lists", "no-client-building-program")
# The largest --large: each item takes about 45 KB of memory while the file
# is written.
MAX_LARGE = 100000


def uid(n):
    return "{00000000-0000-0000-0000-%012d}" % n


def family(prefix, count, values=None):
    values = values or {}
    return [("%s%d" % (prefix, i), values.get(i)) for i in range(1, count + 1)]


class Entity:
    """An entity to write: its type name and members in writing order."""

    def __init__(self, typename, members):
        self.typename = typename
        self.members = members


class Writer:
    """Numbers entity objects depth first; a second occurrence becomes a
    back reference."""

    def __init__(self):
        self.ids = {}

    def value(self, v):
        if isinstance(v, Entity):
            key = id(v)
            if key in self.ids:
                return {"$ref": self.ids[key]}
            self.ids[key] = len(self.ids) + 1
            obj = {"$typename": v.typename, "$id": self.ids[key]}
            if self.ids[key] == 1:
                obj["$selfcontained"] = True
            for name, member in v.members:
                obj[name] = self.value(member)
            return obj
        if isinstance(v, list):
            return [self.value(x) for x in v]
        return v


def number_text(v):
    """General decimal text with at most 15 significant digits."""
    if isinstance(v, bool) or not isinstance(v, float):
        return None
    text = format(v, ".15g")
    return text


def dumps(doc):
    def encode(o):
        if isinstance(o, dict):
            return "{" + ",".join(json.dumps(k, ensure_ascii=False) + ":" + encode(v) for k, v in o.items()) + "}"
        if isinstance(o, list):
            return "[" + ",".join(encode(x) for x in o) + "]"
        if isinstance(o, float):
            return number_text(o)
        if isinstance(o, str):
            return json.dumps(o, ensure_ascii=False).replace("/", "\\/")
        return json.dumps(o)
    return encode(doc)


class Ids:
    """Identifiers of the mapping rows, numbered in the order they are made."""
    next = 1000

    @classmethod
    def take(cls):
        cls.next += 1
        return uid(cls.next)


def mapping_property(name, column, data_type, value_list=""):
    return Entity("IBF_MappingProperty", [
        ("ID", Ids.take()), ("Name", name), ("ColumnName", column), ("DataType", data_type), ("DisplayGroup", "General"),
        ("ValueListClassType", value_list), ("AllowManualVLEntries", False), ("IsReadOnly", None),
        ("IsExcludeFromHash", None)])


def class_mapping(identifier, target, props):
    return Entity("IBF_AreaItemClassMapping", [
        ("ID", Ids.take()), ("ClassIdentifier", identifier), ("TargetType", target), ("DisplayGroups", "General"),
        ("IsControl", False), ("ControllableClassIdentifiers", None),
        ("Properties", [mapping_property(*p) for p in props])])


BULK_COLUMNS = ([("Text %d" % i, "S100_%d" % i, "string") for i in range(1, 21)]
                + [("Number %d" % i, "F%d" % i, "double") for i in range(1, 21)]
                + [("Count %d" % i, "I%d" % i, "int32") for i in range(1, 6)]
                + [("Flag %d" % i, "B%d" % i, "boolean") for i in range(1, 6)])


def mappings_document(large):
    Ids.next = 1000
    mappings = [
        class_mapping("Ductless", None, [
            ("Ductless Type", "S100_1", "string", "DuctlessTypes"), ("Cost", "F1", "currency"),
            ("Units", "I1", "int32"), ("Has Remote", "B1", "boolean"), ("Installed", "F2", "date"),
            ("Rated Capacity", "F3", "double")]),
        class_mapping("Window", "IBF_AreaItem", [
            ("Width", "F1", "double"), ("Glazing", "S100_1", "string", "Glazing"), ("Width", "F2", "double")]),
        class_mapping("Pump", "IBF_AreaItem", [("Flow", "F1", "double"), ("Variable Speed", "B1", "boolean")]),
        class_mapping("Commercial Client", "IBF_ClientInfo", [
            ("Contact", "S100_1", "string"), ("Employees", "I1", "int32")]),
    ]
    if large:
        mappings.append(class_mapping("Bulk50", "IBF_AreaItem", BULK_COLUMNS))
    module = Entity("IBF_AreaItemClassMappingModule", [
        ("ID", uid(900)), ("MappingModule", "HVAC"), ("ClassMappings", mappings)])
    return Writer().value(module)


def area_item(area, item_id, cls, name, strings=None, floats=None, ints=None, bools=None,
              sexpressions=None, must_be_changed=None):
    members = [("ID", item_id), ("ClassIdentifier", cls), ("Name", name), ("MeasureUnit", None),
               ("MustBeChanged", must_be_changed), ("Area", area), ("LastModifiedDate", ""),
               ("DynamicVisibility", None), ("SUnlimited_1", None), ("S8000_1", None)]
    members += family("S100_", 50, strings)
    members += family("F", 70, floats)
    members += family("I", 20, ints)
    members += family("B", 50, bools)
    members += family("SExpressions", 10, sexpressions)
    return Entity("IBF_AreaItem", members)


def audit_document(large, variant):
    lookup_tables = {
        "simpleTables": [
            {"name": "Rates", "items": [{"key": "ABC", "value": "12.5"}, {"key": "abc", "value": "second"},
                                        {"key": "Straße", "value": "7"}]},
            {"name": "RATES", "items": [{"key": "X", "value": "1"}]}],
        "dualTables": [
            {"name": "Duct Sealing Electricity",
             "items": [{"keyPrimary": "Boiler", "keySecondary": "CCF", "value": "42"}]},
            {"name": "rates", "items": [{"keyPrimary": "A", "keySecondary": "B", "value": "0"}]}]}
    value_lists = {"items": [{"ValueListTypeName": "DuctlessTypes", "Values": ["Mini-split", "Multi-split"]},
                             {"ValueListTypeName": "Glazing", "Values": ["Einfach", "Dreifach"]}]}
    lookup_text = json.dumps(lookup_tables, ensure_ascii=False, separators=(",", ":"))
    lists_text = json.dumps(value_lists, ensure_ascii=False, separators=(",", ":"))
    if variant == "bad-lookup-json":
        lookup_text = "[1,2]"
    if variant == "bad-value-lists":
        lists_text = "\"text\""

    the_file = Entity("IBF_File", [])
    program = Entity("IBF_Program", [
        ("ID", uid(1)), ("Title", "Förderprogramm 2026"), ("ProgramLookupTables", lookup_text),
        ("ValueListValues", lists_text), ("MeasureLibrary", None)])
    client = Entity("IBF_ClientInfo", [
        ("ID", uid(2)), ("ClassIdentifier", "Commercial Client"), ("Company", "ACME"), ("Zip", "50667"),
        ("City", "Köln"), ("MailingSameAsProperty", True)]
        + family("S100_", 50, {1: "Zoë Núñez"}) + family("I", 30, {1: 25}))
    building = Entity("IBF_BuildingInfo", [
        ("ID", uid(3)), ("ClassIdentifier", None), ("BuildingType", "Bürogebäude"), ("TotalArea", 1250.5),
        ("YearBuilt", 1978)])
    utilities = []
    n = 10
    for fuel, name, usage in (("Electricity", "Stadtwerke Köln", 12000.0), ("Gas", "GasAG", None),
                              ("Water", "Wasserwerk", 310.5)):
        utilities.append(Entity("IBF_Utility", [
            ("ID", uid(n)), ("Name", name), ("FuelType", fuel), ("Usage", usage), ("Cost", None),
            ("File", the_file), ("TieredCosts", [])]))
        n += 1

    def area(name, compare_id, extra):
        nonlocal n
        a = Entity("IBF_Area", [("ID", uid(n)), ("Name", name), ("CompareID", compare_id), ("File", the_file)]
                   + extra)
        n += 1
        return a

    kitchen = area("Küche", "{11111111-1111-1111-1111-111111111111}",
                   [("AreaType", "Kitchen"), ("Width", 10.0), ("Depth", 12.0), ("AreaCount", None)])
    cellar = area("Keller", "{22222222-2222-2222-2222-222222222222}",
                  [("AreaType", ""), ("Width", None), ("Depth", None), ("AreaCount", 2)])
    kitchen_items = [
        area_item(kitchen, "{AAAAAAAA-0000-0000-0000-000000000001}", "Ductless", "Klima Süd",
                  strings={1: "Mini-split"}, floats={1: 12.3456, 2: 45123.0}, ints={1: 3}, bools={1: True},
                  sexpressions={1: "a > 1", 3: "b"}, must_be_changed=True),
        area_item(kitchen, "{AAAAAAAA-0000-0000-0000-000000000002}", "Window", "Fenster",
                  floats={1: 36.0, 2: 48.0})]
    cellar_items = [
        area_item(cellar, "{AAAAAAAA-0000-0000-0000-000000000003}", "Pump", "Heizungspumpe",
                  floats={1: 2.5}, bools={1: False}),
        area_item(cellar, "{AAAAAAAA-0000-0000-0000-000000000004}", "Gadget", "Unbekannt")]
    for i in range(large):
        cellar_items.append(area_item(
            cellar, "{BBBBBBBB-0000-0000-0000-%012d}" % (i + 1), "Bulk50", "Bulk %d" % (i + 1),
            strings={k: "Text %d/%d" % (i, k) for k in range(1, 21)},
            floats={k: i + k / 8 for k in range(1, 21)}, ints={k: i + k for k in range(1, 6)},
            bools={k: (i + k) % 2 == 0 for k in range(1, 6)}))
    kitchen.members.append(("AreaItems", kitchen_items))
    cellar.members.append(("AreaItems", cellar_items))
    areas = [kitchen, cellar]
    if variant == "duplicate-areas":
        areas += [area("A", None, []), area("B", None, [])]
        for a in areas[2:]:
            a.members.append(("AreaItems", []))

    bare = variant == "no-client-building-program"
    the_file.members = [
        ("ID", uid(4)), ("FileID", "F-0001"), ("FileType", "SiteAssessmentData"), ("FileState", "InProgress"),
        ("ClientInfo", None if bare else client), ("BuildingInfo", None if bare else building),
        ("Program", None if bare else program), ("Utilities", utilities), ("Areas", areas),
        ("SelectedFundingSources", "Fund A"), ("LastModifiedDate", "2026-03-01 08:30:00.000"),
        ("GlobalScriptProperties", None if bare else
         json.dumps({"items": [{"name": "Season", "value": "Winter"}]}, separators=(",", ":"))),
        ("Locked", False), ("IsArchived", False)]
    return Writer().value(the_file)


EXAMPLE_SCRIPT = """// Example script: run Calculate with F9, HandleState from the Debug menu.
function Calculate;
var
    i, total: Integer;
begin
    total := 0;
    for i := 1 to vorn.GetProperty('Units') do
        total := total + i;
    vorn.LogString('Sum of the units: ' + IntToStr(total));
    result := vorn.GetProperty('Cost') * vorn.GetProperty('Units');
    vorn.LogString('Cost of all units: ' + FloatToStr(result));
    vorn.LogString(vorn.TableLookupDual('duct sealing electricity', 'boiler', 'ccf'));
end;

function HandleState;
begin
    State.isCompleted := vorn.GetProperty('Has Remote');
    State.isEnabled := true;
    State.leftButtonText := 'Check';
    vorn.SetAuditStepHTMLText('<h3>' + vorn.GetProperty('Internal.Name') + '</h3>');
end;

function IsComplete: boolean;
begin
    result := vorn.GetProperty('Ductless Type') <> '';
end;
"""


# A stored item definition: one expression whose result goes into an item
# property, and its script.
EXAMPLE_EXPRESSIONS = json.dumps({
    "importBasicFileData": False, "importCompleteFileData": False, "isJSONResult": False,
    "isStoreResultInItem": True, "evaluateOnItemInfoPropertyChange": True,
    "_expressions": [{"_operator": "*", "_operand1": {"_type": "variable", "_variable": "Cost"},
                      "_operand2": {"_type": "variable", "_variable": "Units"},
                      "resultStoragePropertyName": "Rated Capacity"}],
    "_scriptExpressions": [{"version": "1", "resultStoragePropertyName": "",
                            "script": "function Calculate;\r\nbegin\r\n    vorn.SetProperty('Rated Capacity', "
                                      "vorn.GetProperty('Cost') * vorn.GetProperty('Units'));\r\nend;"}]},
    separators=(",", ":"))


def project_value(v):
    """A project value in the project file's form."""
    kind, d, b, s = "rdtString", 0, False, ""
    if isinstance(v, bool):
        kind, b = "rdtBoolean", v
    elif isinstance(v, (int, float)):
        kind, d = "rdtDouble", v
    else:
        s = v
    return {"dataType": kind, "valueDouble": d, "valueBoolean": b, "valueString": s, "valueError": ""}


def object_list(items):
    return {"ownsObjects": True, "listHelper": items}


def pairs(values):
    return object_list([{"key": k, "value": project_value(v)} for k, v in values])


def project_document():
    item = [("Ductless Type", "Mini-split"), ("Cost", 12.3456), ("Units", 3), ("Has Remote", True),
            ("Installed", 45123), ("Rated Capacity", 0), ("Internal.ClassIdentifier", "ductless"),
            ("Internal.Name", "Klima S\u00fcd"), ("Internal.MustBeChanged", True), ("Existing.IsDefined", False),
            ("Internal.Sexpressions1", EXAMPLE_EXPRESSIONS), ("Internal.Sexpressions3", "null")]
    file_values = [("File.FileID", "F-0001"), ("File.FileType", "SiteAssessmentData"),
                   ("ClientInfo.Company", "ACME"), ("ClientInfo.Zip", "50667"),
                   ("BuildingInfo.BuildingType", "B\u00fcrogeb\u00e4ude")]
    flags = ["importBasicFileData", "importCompleteFileData", "isJSONResult", "evaluateOnAddToArea",
             "evaluateOnItemInfoButton", "evaluateOnItemInfoClose", "evaluateOnItemInfoOpen",
             "evaluateOnProposalCalculation", "evaluateOnItemInfoPropertyChange", "evaluateOnIsCompleteQuery",
             "evaluateOnBeforeItemDeleting", "showExistingItem"]
    ft = ["evaluateOnFTSiteAssessmentData", "evaluateOnFTProposalData", "evaluateOnFTInstallationData",
          "evaluateOnFTVerificationData", "evaluateOnFTSiteAssessmentDataNoTransformations",
          "evaluateOnFTInstallationDataNoTransformations", "evaluateOnFTVerificationDataNoTransformations",
          "evaluateOnFTCallbackNoTransformations"]
    doc = {"defaultFileData": pairs(file_values), "basicFileData": pairs([]), "completeFileData": pairs([]),
           "areaData": pairs([("Area.Name", "K\u00fcche")]), "areaItemData": pairs(item),
           "existingAreaItemData": pairs([]), "areasData": object_list([]), "areaItemsData": object_list([]),
           "existingAreaItemsData": object_list([]),
           "programTables": object_list([{"key": "duct sealing electricity",
                                          "value": object_list([{"key": "boiler##ccf", "value": "42"}])}]),
           "valueLists": object_list([{"name": "DuctlessTypes", "values": ["Mini-split", "Multi-split"]},
                                      {"name": "Glazing", "values": ["Einfach", "Dreifach"]}]),
           "clientCompanyName": "ACME", "buildingType": "B\u00fcrogeb\u00e4ude",
           "selectedProgramName": "F\u00f6rderprogramm 2026", "comment": "Example project"}
    for f in flags:
        doc[f] = False
    doc["currentScript"] = EXAMPLE_SCRIPT.replace("\n", "\r\n")
    for f in ft:
        doc[f] = False
    doc["globalProperties"] = json.dumps({"items": [{"name": "Season", "value": "Winter"}]}, separators=(",", ":"))
    return doc


def write_project(path):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(json.dumps(project_document(), ensure_ascii=True, separators=(",", ":")))
# The catalog: (class identifier, item id, search text and caption, values).
CATALOG = [
    ("Ductless", "{CCCCCCCC-0000-0000-0000-000000000001}", 'Walk-in Cooler "Polar", 2000 BTU',
     dict(strings={1: "Mini-split"}, floats={1: 99.5, 3: 12000.0}, ints={1: 2}, bools={1: True})),
    ("Pump", "{CCCCCCCC-0000-0000-0000-000000000002}", "Cooling Tower CT-5",
     dict(floats={1: 7.5}, bools={1: True})),
    ("Pump", "{CCCCCCCC-0000-0000-0000-000000000003}", 'Circulator "Eco" Pump', dict(floats={1: 1.25})),
    ("Window", "{CCCCCCCC-0000-0000-0000-000000000004}", "Triple Glazed Window",
     dict(strings={1: "Dreifach"}, floats={1: 40.0, 2: 60.0})),
]


def csv_field(text):
    """A field as the server writes it: quoted when it holds a comma or a
    quote, a quote inside doubled."""
    if "," in text or '"' in text:
        return '"' + text.replace('"', '""') + '"'
    return text


def search_index_line(search, cls, item_id, caption):
    marked = [t.replace('"', ">><<") for t in (search, caption)]
    return ",".join([csv_field(marked[0]), csv_field(cls), item_id, "1", csv_field(marked[1])])


def write_catalog(out):
    os.makedirs(out, exist_ok=True)
    index, files = [], {}
    for cls, item_id, text, values in CATALOG:
        index.append(search_index_line(text, cls, item_id, text))
        item = Writer().value(area_item(None, item_id, cls, text, **values))
        files.setdefault(cls, []).append(",".join([item_id, cls, "x", "x", "x", '"' + dumps(item) + '"']))
    for name, lines in [("searchIndex", index)] + sorted(files.items()):
        with open(os.path.join(out, name + ".csv"), "w", encoding="utf-8", newline="") as f:
            f.write("".join(line + "\r\n" for line in lines))


def write(out, large, variant):
    os.makedirs(out, exist_ok=True)
    for name, doc in (("audit-file.json", audit_document(large, variant)),
                      ("class-mappings.json", mappings_document(large))):
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="") as f:
            f.write(dumps(doc))
    write_catalog(os.path.join(out, "catalog"))


def check_document(text):
    """The format's invariants: ids count up from 1 depth first, back
    references point to earlier ids, GUIDs are braced upper case."""
    doc = json.loads(text)
    assert doc.get("$selfcontained") is True and doc["$id"] == 1, "top object"
    assert "\\/" in text or "/" not in text, "slashes escaped"
    seen = []

    def walk(v):
        if isinstance(v, dict):
            if "$ref" in v:
                assert v["$ref"] in seen, "back reference to a later object"
                return
            if "$typename" in v:
                assert v["$id"] == len(seen) + 1, "ids depth first"
                seen.append(v["$id"])
                assert not v["$typename"].startswith("T"), "type name without T"
            for k, m in v.items():
                if k in ("ID", "CompareID") and m is not None:
                    assert len(m) == 38 and m == m.upper() and m[0] == "{", "GUID form " + m
                walk(m)
        elif isinstance(v, list):
            for m in v:
                walk(m)
    walk(doc)
    return doc


def refuses_bad_counts(tmp):
    """A negative or absurd --large is refused with one line, and nothing is
    written."""
    for count in ("-3", "-1", str(MAX_LARGE + 1), "1000000000000"):
        out = os.path.join(tmp, "refused")
        run = subprocess.run([sys.executable, os.path.abspath(__file__), "--out", out, "--large", count],
                             capture_output=True, text=True, timeout=60)
        assert run.returncode == 2, "--large %s: exit status %d" % (count, run.returncode)
        lines = run.stderr.splitlines()
        assert len(lines) == 1 and "--large" in lines[0] and count in lines[0], \
            "--large %s: %r" % (count, run.stderr)
        assert not os.path.exists(out), "--large %s wrote %s" % (count, out)


def self_test():
    with tempfile.TemporaryDirectory() as tmp:
        runs = [("std", 0, None), ("std2", 0, None), ("large", 3, None)] + [(v, 0, v) for v in VARIANTS]
        texts = {}
        for name, large, variant in runs:
            out = os.path.join(tmp, name)
            write(out, large, variant)
            for f in ("audit-file.json", "class-mappings.json"):
                with open(os.path.join(out, f), encoding="utf-8") as h:
                    texts[(name, f)] = h.read()
                check_document(texts[(name, f)])
        assert texts[("std", "audit-file.json")] == texts[("std2", "audit-file.json")], "deterministic"
        std = texts[("std", "audit-file.json")]
        assert std.startswith('{"$typename":"IBF_File","$id":1,"$selfcontained":true,'), "document start"
        assert '"Company":"ACME"' in std and "Zoë Núñez" in std and '"F1":12.3456' in std
        assert '"S100_1":"Mini-split"' in std and '"F2":45123,' in std and '"Usage":12000,' in std
        assert '"File":{"$ref":1}' in std
        large = json.loads(texts[("large", "audit-file.json")])
        assert len(large["Areas"][1]["AreaItems"]) == 5
        assert texts[("large", "class-mappings.json")].count('"$typename":"IBF_MappingProperty"') == 63
        bare = json.loads(texts[("no-client-building-program", "audit-file.json")])
        assert bare["ClientInfo"] is None and bare["Program"] is None
        dup = json.loads(texts[("duplicate-areas", "audit-file.json")])
        assert [a["CompareID"] for a in dup["Areas"][2:]] == [None, None]
        proj = os.path.join(tmp, "p", "example.vornproj")
        write_project(proj)
        with open(proj, encoding="utf-8") as h:
            doc = json.load(h)
        assert "function Calculate;\r\n" in doc["currentScript"] and "HandleState" in doc["currentScript"]
        assert doc["areaItemData"]["listHelper"][0]["value"]["valueString"] == "Mini-split"
        catalog = os.path.join(tmp, "std", "catalog")
        with open(os.path.join(catalog, "searchIndex.csv"), encoding="utf-8", newline="") as h:
            index = h.read()
        assert index.startswith('"Walk-in Cooler >><<Polar>><<, 2000 BTU",Ductless,'), "quoted search text"
        rows = list(csv.reader(io.StringIO(index)))
        assert [len(r) for r in rows] == [5] * len(CATALOG), "five fields a line"
        assert rows[2][4] == "Circulator >><<Eco>><< Pump" and rows[1][1] == "Pump"
        with open(os.path.join(catalog, "Pump.csv"), encoding="utf-8", newline="") as h:
            pumps = h.read().split("\r\n")
        assert pumps[0].startswith("{CCCCCCCC-0000-0000-0000-000000000002},Pump,x,x,x,\"{") and pumps[2] == ""
        check_document(pumps[1].split(",", 5)[5][1:-1])
        refuses_bad_counts(tmp)
    print("make-audit-fixture: self-test passed")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", metavar="DIR",
                        help="the folder that receives the standard file (or --variant's)")
    parser.add_argument("--large", type=int, default=0, metavar="N",
                        help="adds N items of the class Bulk50")
    parser.add_argument("--variant", choices=VARIANTS, metavar="NAME",
                        help="writes a broken form instead: " + ", ".join(VARIANTS))
    parser.add_argument("--all", metavar="DIR",
                        help="the folder that receives every form, each in a folder of its own "
                             "(DIR/standard, DIR/<variant>)")
    parser.add_argument("--self-test", action="store_true",
                        help="checks the generator's own output and writes nothing")
    parser.add_argument("--project", metavar="FILE",
                        help="writes a small project file of the standard file's Ductless item")
    args = parser.parse_args()
    if not 0 <= args.large <= MAX_LARGE:
        print("make-audit-fixture.py: --large takes 0 to %d items, not %d" % (MAX_LARGE, args.large),
              file=sys.stderr)
        return 2
    if args.project:
        write_project(args.project)
        return 0
    if args.self_test:
        self_test()
        return 0
    if args.all:
        write(os.path.join(args.all, "standard"), args.large, None)
        for variant in VARIANTS:
            write(os.path.join(args.all, variant), args.large, variant)
        return 0
    if not args.out:
        parser.error("--out or --all is required")
    write(args.out, args.large, args.variant)
    return 0


if __name__ == "__main__":
    sys.exit(main())
