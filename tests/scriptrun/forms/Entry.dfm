object EntryForm: TEntryForm
  Caption = 'Entry'
  Left = 40
  Top = 40
  Width = 320
  Height = 140
  OnCloseQuery = FormCloseQuery
  object Amount: TEdit
    Left = 8
    Top = 8
  end
  object OkButton: TButton
    Left = 8
    Top = 40
    Caption = 'OK'
    Default = True
    ModalResult = 1
  end
end
