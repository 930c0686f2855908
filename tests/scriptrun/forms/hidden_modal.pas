uses HiderUnit;
// A modal form that its own handlers hide (its OnResize as it shows, its
// OnShow, OnActivate, OnPaint, its timer) ends its wait with mrCancel; one
// whose OnHide shows it again ends it as well; and after a plain Show its
// Visible and ShowModal agree.
var f;
procedure Modal(Where, How, Shows);
var r, log;
begin
  f := THiderForm.Create(nil);
  f.Where := Where; f.How := How; f.Shows := Shows; f.Ticks := 0; f.Log := '';
  r := f.ShowModal;
  try log := f.Log; except log := ' (freed)'; end;
  WriteLn(Where + ' ' + How + ': ' + IntToStr(r) + log);
  try f.Free; except end;
end;
procedure Shown(Where, How);
begin
  f := THiderForm.Create(nil);
  f.Where := Where; f.How := How; f.Shows := 0; f.Ticks := 0; f.Log := '';
  f.Show;
  f.Where := '';
  try
    WriteLn('shown, ' + Where + ' ' + How + ': visible ' + VarToStr(f.Visible) + ', modal ' + IntToStr(f.ShowModal));
  except
    WriteLn('shown, ' + Where + ' ' + How + ': visible ' + VarToStr(f.Visible) + ', ' + LastExceptionMessage);
  end;
  try f.Free; except end;
end;
begin
  Modal('resize', 'visible', 0);
  Modal('resize', 'hide', 0);
  Modal('resize', 'close', 0);
  Modal('resize', 'release', 0);
  Modal('resize', 'free', 0);
  Modal('show', 'hide', 0);
  Modal('show', 'close', 0);
  Modal('activate', 'visible', 0);
  Modal('activate', 'hide', 0);
  Modal('paint', 'hide', 0);
  Modal('paint', 'close', 0);
  Modal('timer', 'visible', 0);
  Modal('timer', 'close', 0);
  Modal('timer', 'free', 0);
  Modal('timer', 'hide', 1);
  Modal('result', '', 1);
  Modal('result', '', 3);
  Modal('resize', 'hide', 1);
  Shown('resize', 'visible');
  Shown('resize', 'hide');
  Shown('resize', 'close');
  Shown('', '');
  WriteLn('end');
end
