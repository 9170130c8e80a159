// A streaming ZIP reader (java.util.zip.ZipInputStream): walks the local
// headers from the archive's start, reads each entry's data whole (its CRC
// and sizes checked) and prints its name, one a line. Exits 1 with the
// reader's message where it refuses the archive.
// Usage: java ZipStreamList.java ARCHIVE
import java.io.FileInputStream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;

public class ZipStreamList {
  public static void main(String[] args) throws Exception {
    byte[] buf = new byte[65536];
    try (ZipInputStream in = new ZipInputStream(new FileInputStream(args[0]))) {
      for (ZipEntry e; (e = in.getNextEntry()) != null;) {
        while (in.read(buf) > 0) {}
        System.out.println(e.getName());
      }
    } catch (Exception e) {
      System.out.println("refused: " + e.getMessage());
      System.exit(1);
    }
  }
}
