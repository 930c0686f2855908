object FilesForm: TFilesForm
  Caption = 'Files'
  object OpenDialog1: TOpenDialog
    Title = 'Open a list'
  end
  object ColorDialog1: TColorDialog
  end
  object SaveDialog1: TSaveDialog
    DefaultExt = 'csv'
  end
  object ActionList1: TActionList
    object FileOpen1: TFileOpen
      Caption = '&Open...'
      OnAccept = FileOpen1Accept
      OnCancel = FileOpen1Cancel
    end
  end
end
