uses OnceUnit;
// A form whose free is pending (caFree from OnClose, Release) and which is
// freed meanwhile, its OnDestroy running a modal loop (its own, a
// question's in another form) in which the pending free comes: it goes
// once. Forms the script leaves made go at the run's end with their
// OnDestroy, which may make and show forms.
var f, i, ways, frees;
begin
  ways := ['modal', 'asks', 'release', 'modal', 'asks'];
  frees := ['close', 'close', 'close', 'release', 'release'];
  for i := 0 to 4 do begin
    f := TOnceForm.Create(nil);
    f.Name := 'Form' + IntToStr(i);
    f.Way := ways[i];
    f.OnClose := 'Closing';
    f.Show;
    if frees[i] = 'close' then f.Close else f.Release;
    f.Free;
    WriteLn('freed ' + frees[i] + ' ' + ways[i]);
  end;
  // Left for the run's end: one whose Release is pending, one asking
  // (and leaving its question made, which goes with no OnDestroy of its
  // own), one that shows itself modally, which owns one asking.
  f := TOnceForm.Create(nil); f.Name := 'Left1'; f.Way := 'modal'; f.Show; f.Release;
  f := TOnceForm.Create(nil); f.Name := 'Left2'; f.Way := 'asks';
  f := TOnceForm.Create(nil); f.Name := 'Left3'; f.Way := 'modal';
  f := TOnceForm.Create(f); f.Name := 'Owned'; f.Way := 'asks';
  WriteLn('end');
end
