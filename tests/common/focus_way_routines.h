#pragma once
// The routines of a form's script that makes, in this order (the Tab
// order), an edit E, a group box G1 holding the edit M, a group box G2
// holding the edit N, an edit X and a timer Tm (Setup), every one noting
// its OnEnter and OnExit in the form's label Log, the edits and the form
// the keys typed. The shapes G1's OnEnter may take: take M out of G1 and
// free G1, hide M or G1, disable M or G1, free M. The script declares the
// globals Ea, Ga, Ma, Gb, Nb, Xa and Tm before them.
#include <string>

namespace focusway {

inline const std::string kRoutines = R"(procedure Note(S);
begin
  Log.Caption := Log.Caption + S + ';';
end;
procedure Entered(Sender);
begin
  Note('enter ' + Sender.Name);
end;
procedure Exited(Sender);
begin
  Note('exit ' + Sender.Name);
end;
procedure Typed(Sender; var Key);
begin
  Note('key ' + Sender.Name);
end;
procedure MoveOutAndFree(Sender);
begin
  Entered(Sender);
  Ma.Parent := Self;
  Ga.Free;
end;
procedure HideTarget(Sender);
begin
  Entered(Sender);
  Ma.Visible := False;
end;
procedure HideIt(Sender);
begin
  Entered(Sender);
  Ga.Visible := False;
end;
procedure DisableTarget(Sender);
begin
  Entered(Sender);
  Ma.Enabled := False;
end;
procedure DisableIt(Sender);
begin
  Entered(Sender);
  Ga.Enabled := False;
end;
procedure FreeTarget(Sender);
begin
  Entered(Sender);
  Ma.Free;
end;
function Make(Edit, Parent, Name, Y);
begin
  if Edit then begin
    Result := TEdit.Create(Self);
    Result.OnKeyPress := 'Typed';
  end else
    Result := TGroupBox.Create(Self);
  Result.Parent := Parent;
  Result.Name := Name;
  Result.SetBounds(8, Y, 150, 60);
  if Edit then
    Result.Height := 21;
  Result.OnEnter := 'Entered';
  Result.OnExit := 'Exited';
end;
procedure Setup;
begin
  Ea := Make(True, Self, 'E', 8);
  Ga := Make(False, Self, 'G1', 40);
  Ma := Make(True, Ga, 'M', 20);
  Gb := Make(False, Self, 'G2', 110);
  Nb := Make(True, Gb, 'N', 20);
  Xa := Make(True, Self, 'X', 180);
  OnKeyPress := 'Typed';
  Tm := TTimer.Create(Self);
  Tm.Enabled := False;
  Tm.Interval := 1;
end;
)";

} // namespace focusway
