local function work(w, h, rounds)
  local grid, sx, sy = {}, {}, {}
  for j = 0, h - 1 do grid[j] = {} end
  local seed, regions, largest = 5, 0, 0
  for round = 1, rounds do
    for j = 0, h - 1 do
      local row = grid[j]
      for i = 0, w - 1 do
        seed = (seed * 1103 + 12345) % 65536
        if seed % 100 < 40 then row[i] = 1 else row[i] = 0 end
      end
    end
    for j = 0, h - 1 do
      for i = 0, w - 1 do
        if grid[j][i] == 0 then
          regions = regions + 1
          local size = 0
          grid[j][i] = 2
          local top = 0
          sx[0] = i
          sy[0] = j
          while top >= 0 do
            local x, y = sx[top], sy[top]
            top = top - 1
            size = size + 1
            if x > 0 and grid[y][x - 1] == 0 then grid[y][x - 1] = 2; top = top + 1; sx[top] = x - 1; sy[top] = y end
            if x < w - 1 and grid[y][x + 1] == 0 then grid[y][x + 1] = 2; top = top + 1; sx[top] = x + 1; sy[top] = y end
            if y > 0 and grid[y - 1][x] == 0 then grid[y - 1][x] = 2; top = top + 1; sx[top] = x; sy[top] = y - 1 end
            if y < h - 1 and grid[y + 1][x] == 0 then grid[y + 1][x] = 2; top = top + 1; sx[top] = x; sy[top] = y + 1 end
          end
          if size > largest then largest = size end
        end
      end
    end
  end
  return regions * 100000 + largest
end
print(work(150, 120, 2))
