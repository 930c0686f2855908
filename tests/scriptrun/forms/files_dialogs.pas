{$FORM TFilesForm, Files.dfm}
// The dialogs of a form where no one sees them: each reads a line.
procedure FileOpen1Accept(Sender);
begin
  WriteLn('accepted ' + FileOpen1.Dialog.FileName);
end;

procedure FileOpen1Cancel(Sender);
begin
  WriteLn('cancelled');
end;

var f;
begin
  f := TFilesForm.Create(nil);
  f.OpenDialog1.FileName := 'start.txt';
  WriteLn(f.OpenDialog1.Execute);
  WriteLn(f.OpenDialog1.FileName);
  WriteLn(f.ColorDialog1.Execute);
  f.FileOpen1.Execute;
  WriteLn(f.SaveDialog1.Execute);
  WriteLn(f.SaveDialog1.FileName);
  WriteLn(f.SaveDialog1.Execute);
  WriteLn(f.SaveDialog1.FileName);
  WriteLn(f.OpenDialog1.Execute);
  WriteLn(f.OpenDialog1.FileName);
  f.FileOpen1.Execute;
  f.Free;
end
